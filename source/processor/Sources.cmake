target_sources (VXZavazi PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VXHostParameter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VXPluginAudioProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VXStateFormat.cpp)
