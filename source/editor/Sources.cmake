# The editor: the plug-in window and its shared look-and-feel.
file (GLOB VX_EDITOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
target_sources (VXZavazi PRIVATE ${VX_EDITOR_SOURCES})

# Our own code: warnings on.
set_source_files_properties (${VX_EDITOR_SOURCES} PROPERTIES COMPILE_OPTIONS "${VX_WARNING_FLAGS}")
