# The Windows package: build-windows/package/VX-Zavazi-STR-<version>-windows-x64.zip,
# a folder holding the VST3 bundle (with the factory bank in its resources),
# the VST 2.4 DLL, the stand-alone, the renderer, the factory bank and a text
# on where each goes (cmake/windows/README.txt.in). Target: vx_windows_package.

set (vx_package_name "VX-Zavazi-STR-${PROJECT_VERSION}-windows-x64")
set (vx_package_dir "${CMAKE_BINARY_DIR}/package")
set (vx_package_stage "${vx_package_dir}/${vx_package_name}")
set (vx_package_zip "${vx_package_dir}/${vx_package_name}.zip")
set (vx_package_readme "${CMAKE_BINARY_DIR}/package-readme/README.txt")

# Windows line ends: the text is read with Notepad.
configure_file ("${PROJECT_SOURCE_DIR}/cmake/windows/README.txt.in" "${vx_package_readme}" @ONLY NEWLINE_STYLE CRLF)

set (vx_vst3_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:VXZavazi_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")

add_custom_command (OUTPUT "${vx_package_zip}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${vx_package_stage}" "${vx_package_zip}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${vx_package_stage}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${vx_vst3_bundle}" "${vx_package_stage}/VX-Zavazi-STR.vst3"
    COMMAND ${CMAKE_COMMAND} -E copy "${VX_FACTORY_BANK_FILE}" "${vx_package_stage}/VX-Zavazi-STR.vst3/Contents/Resources/vx0.vxd"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:VXZavazi_VST>" "$<TARGET_FILE:VXZavazi_Standalone>"
                                     "$<TARGET_FILE:vx-zavazi-render>" "${VX_FACTORY_BANK_FILE}" "${vx_package_readme}"
                                     "${vx_package_stage}"
    COMMAND ${CMAKE_COMMAND} -E chdir "${vx_package_dir}" ${CMAKE_COMMAND} -E tar cf "${vx_package_zip}" --format=zip "${vx_package_name}"
    DEPENDS VXZavazi_VST VXZavazi_VST3 VXZavazi_Standalone vx-zavazi-render vx_factory_bank
            "${VX_FACTORY_BANK_FILE}" "${vx_package_readme}"
    COMMENT "Packing ${vx_package_name}.zip"
    VERBATIM)

add_custom_target (vx_windows_package DEPENDS "${vx_package_zip}")
