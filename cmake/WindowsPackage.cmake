# The Windows package, in build-windows/package/:
#   VX-Zavazi-STR-<version>-windows-x64/             the package folder: the VST3
#       bundle (with the factory bank in its resources), the VST 2.4 DLL, the
#       stand-alone, the renderer, the factory bank, README.txt and LICENSE.txt
#   VX-Zavazi-STR-<version>-windows-x64.zip          that folder, zipped
#   VX-Zavazi-STR-<version>-windows-x64-setup.exe    the installer made of it
#                                                    (cmake/windows/installer.nsi)
#   VX-Zavazi-STR-<version>-windows-x64-symbols.zip  the debug information
#
# The binaries ship without their debug information: each is stripped, and its
# DWARF goes into <binary>.debug, which the stripped binary names in a
# .gnu_debuglink section (gdb finds it there). Target: vx_windows_package.

set (vx_package_name "VX-Zavazi-STR-${PROJECT_VERSION}-windows-x64")
set (vx_package_dir "${CMAKE_BINARY_DIR}/package")
set (vx_package_stage "${vx_package_dir}/${vx_package_name}")
set (vx_package_stamp "${vx_package_dir}/${vx_package_name}.staged")
set (vx_package_zip "${vx_package_dir}/${vx_package_name}.zip")
set (vx_package_installer "${vx_package_dir}/${vx_package_name}-setup.exe")
set (vx_symbols_name "${vx_package_name}-symbols")
set (vx_symbols_dir "${vx_package_dir}/${vx_symbols_name}")
set (vx_symbols_zip "${vx_package_dir}/${vx_symbols_name}.zip")
set (vx_package_texts "${CMAKE_BINARY_DIR}/package-texts")

# These files exist for the tests (tests/windows) too.
set (VX_WINDOWS_PACKAGE_FOLDER "${vx_package_stage}" CACHE INTERNAL "")
set (VX_WINDOWS_PACKAGE_ZIP "${vx_package_zip}" CACHE INTERNAL "")
set (VX_WINDOWS_INSTALLER "${vx_package_installer}" CACHE INTERNAL "")

if (NOT VX_MINGW_TRIPLE)
    set (VX_MINGW_TRIPLE x86_64-w64-mingw32)
endif()

find_program (VX_MINGW_OBJCOPY ${VX_MINGW_TRIPLE}-objcopy REQUIRED)
find_program (VX_MINGW_STRIP ${VX_MINGW_TRIPLE}-strip REQUIRED)
find_program (VX_MAKENSIS makensis REQUIRED)

# Windows line ends: the texts are read with Notepad, and the installer shows
# the licence as it is.
configure_file ("${PROJECT_SOURCE_DIR}/cmake/windows/README.txt.in" "${vx_package_texts}/README.txt" @ONLY NEWLINE_STYLE CRLF)
configure_file ("${PROJECT_SOURCE_DIR}/LICENSE" "${vx_package_texts}/LICENSE.txt" @ONLY NEWLINE_STYLE CRLF)

set (vx_vst3_bundle "$<GENEX_EVAL:$<TARGET_PROPERTY:VXZavazi_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")

# Binary to ship, its place in the package folder.
set (vx_shipped
    "$<TARGET_FILE:VXZavazi_VST3>" "VX-Zavazi-STR.vst3/Contents/x86_64-win/$<TARGET_FILE_NAME:VXZavazi_VST3>"
    "$<TARGET_FILE:VXZavazi_VST>" "$<TARGET_FILE_NAME:VXZavazi_VST>"
    "$<TARGET_FILE:VXZavazi_Standalone>" "$<TARGET_FILE_NAME:VXZavazi_Standalone>"
    "$<TARGET_FILE:vx-zavazi-render>" "$<TARGET_FILE_NAME:vx-zavazi-render>")

set (vx_ship_commands)
set (vx_symbol_files)

while (vx_shipped)
    list (POP_FRONT vx_shipped vx_built vx_place)
    get_filename_component (vx_file_name "${vx_place}" NAME)
    set (vx_debug "${vx_symbols_dir}/${vx_file_name}.debug")
    list (APPEND vx_symbol_files "${vx_debug}")
    list (APPEND vx_ship_commands
        COMMAND "${VX_MINGW_OBJCOPY}" --only-keep-debug "${vx_built}" "${vx_debug}"
        COMMAND "${VX_MINGW_STRIP}" --strip-all -o "${vx_package_stage}/${vx_place}" "${vx_built}"
        COMMAND "${VX_MINGW_OBJCOPY}" "--add-gnu-debuglink=${vx_debug}" "${vx_package_stage}/${vx_place}")
endwhile()

add_custom_command (OUTPUT "${vx_package_stamp}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${vx_package_stage}" "${vx_symbols_dir}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${vx_package_stage}" "${vx_symbols_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${vx_vst3_bundle}" "${vx_package_stage}/VX-Zavazi-STR.vst3"
    COMMAND ${CMAKE_COMMAND} -E copy "${VX_FACTORY_BANK_FILE}" "${vx_package_stage}/VX-Zavazi-STR.vst3/Contents/Resources/vx0.vxd"
    ${vx_ship_commands}
    COMMAND ${CMAKE_COMMAND} -E copy "${VX_FACTORY_BANK_FILE}" "${vx_package_texts}/README.txt"
                                     "${vx_package_texts}/LICENSE.txt" "${vx_package_stage}"
    COMMAND ${CMAKE_COMMAND} -E touch "${vx_package_stamp}"
    DEPENDS VXZavazi_VST VXZavazi_VST3 VXZavazi_Standalone vx-zavazi-render vx_factory_bank
            "${VX_FACTORY_BANK_FILE}" "${vx_package_texts}/README.txt" "${vx_package_texts}/LICENSE.txt"
    COMMENT "Staging ${vx_package_name} (stripped binaries, their symbols apart)"
    VERBATIM)

add_custom_command (OUTPUT "${vx_package_zip}" "${vx_symbols_zip}"
    COMMAND ${CMAKE_COMMAND} -E rm -f "${vx_package_zip}" "${vx_symbols_zip}"
    COMMAND ${CMAKE_COMMAND} -E chdir "${vx_package_dir}" ${CMAKE_COMMAND} -E tar cf "${vx_package_zip}" --format=zip "${vx_package_name}"
    COMMAND ${CMAKE_COMMAND} -E chdir "${vx_package_dir}" ${CMAKE_COMMAND} -E tar cf "${vx_symbols_zip}" --format=zip "${vx_symbols_name}"
    DEPENDS "${vx_package_stamp}"
    COMMENT "Packing ${vx_package_name}.zip"
    VERBATIM)

add_custom_command (OUTPUT "${vx_package_installer}"
    COMMAND "${VX_MAKENSIS}" -V2 -NOCD
            "-DVX_VERSION=${PROJECT_VERSION}"
            "-DVX_STAGE=${vx_package_stage}"
            "-DVX_LICENCE=${vx_package_texts}/LICENSE.txt"
            "-DVX_OUTFILE=${vx_package_installer}"
            "${PROJECT_SOURCE_DIR}/cmake/windows/installer.nsi"
    DEPENDS "${vx_package_stamp}" "${PROJECT_SOURCE_DIR}/cmake/windows/installer.nsi"
    COMMENT "Making ${vx_package_name}-setup.exe"
    VERBATIM)

add_custom_target (vx_windows_package DEPENDS "${vx_package_zip}" "${vx_package_installer}")
