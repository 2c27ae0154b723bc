# Host-facing code that every format's binary shares: telling the host about
# values the plug-in changed itself. The per-format entry points (the VST3
# process guard, the LV2 entry) are added to their wrapper targets in
# source/CMakeLists.txt.
target_sources (VXZavazi PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VXHostNotifier.cpp)
