target_sources (VXZavazi PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VXPluginAudioProcessor.cpp)
