# The skinned widgets and their embedded pictures.
#
# Every PNG in resources/ is turned at build time into <name>.png.inc, a list
# of its bytes that the widget's source file includes inside its own byte
# array; nothing is read from disk at run time. The PNGs themselves are
# committed and made by tools/artwork (run by hand, never by the build).

file (GLOB VX_WIDGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file (GLOB VX_WIDGET_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/resources/*.png)

set (VX_WIDGET_RESOURCE_DIR ${CMAKE_CURRENT_BINARY_DIR}/widget-resources)
set (VX_WIDGET_RESOURCE_INCLUDES)

foreach (picture IN LISTS VX_WIDGET_PICTURES)
    get_filename_component (name "${picture}" NAME)
    set (inc "${VX_WIDGET_RESOURCE_DIR}/${name}.inc")
    add_custom_command (OUTPUT "${inc}"
        COMMAND ${CMAKE_COMMAND} -DINPUT=${picture} -DOUTPUT=${inc}
                -P ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake
        DEPENDS "${picture}" ${CMAKE_CURRENT_LIST_DIR}/EmbedResource.cmake
        COMMENT "Embedding ${name}"
        VERBATIM)
    list (APPEND VX_WIDGET_RESOURCE_INCLUDES "${inc}")
endforeach()

target_sources (VXZavazi PRIVATE ${VX_WIDGET_SOURCES} ${VX_WIDGET_RESOURCE_INCLUDES})
target_include_directories (VXZavazi PRIVATE ${VX_WIDGET_RESOURCE_DIR})

# The widgets are our own code: warnings on.
set_source_files_properties (${VX_WIDGET_SOURCES} PROPERTIES COMPILE_OPTIONS "${VX_WARNING_FLAGS}")
