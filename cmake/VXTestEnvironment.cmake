# The environment every test runs in: a user of this machine who has
# installed nothing. Tests read only the build tree's binaries and data,
# whatever the machine's own user has installed (tools/bootstrap.sh main puts
# the plug-ins in ~/.vst, ~/.vst3 and ~/.lv2 with a factory bank inside the
# bundles and in ~/.local/share):
#   - HOME is a folder of the build tree: the framework's LV2 host loads every
#     bundle in ~/.lv2 before the build's and keeps the first copy of a
#     plug-in it finds; the standalone keeps its settings under ~/.config;
#   - no factory bank in the data folders the plug-in searches (a test that
#     needs one gives it itself);
#   - lilv's tools see the build's LV2 folder only.
# A test that needs a user of its own (a bank installed, saved settings) makes
# one in a folder of its own.

include (GoogleTest)

set (VX_TEST_HOME "${CMAKE_BINARY_DIR}/tests/home")
set (VX_TEST_NO_BANK "${CMAKE_BINARY_DIR}/tests/no-factory-bank")
file (MAKE_DIRECTORY "${VX_TEST_HOME}")

set (VX_TEST_ENVIRONMENT
    "HOME=${VX_TEST_HOME}"
    "XDG_CONFIG_HOME=${VX_TEST_HOME}/.config"
    "XDG_CACHE_HOME=${VX_TEST_HOME}/.cache"
    "XDG_DATA_HOME=${VX_TEST_NO_BANK}"
    "XDG_DATA_DIRS=${VX_TEST_NO_BANK}")

if (TARGET VXZavazi_LV2)
    list (APPEND VX_TEST_ENVIRONMENT "LV2_PATH=$<GENEX_EVAL:$<TARGET_PROPERTY:VXZavazi_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>/..")
endif()

# Gives tests added with add_test the tests' environment, followed by
# VAR=VALUE entries of their own (a later entry wins):
#   vx_isolate_tests (TESTS name... [ENVIRONMENT VAR=VALUE...])
function (vx_isolate_tests)
    cmake_parse_arguments (PARSE_ARGV 0 arg "" "" "TESTS;ENVIRONMENT")
    set (environment ${VX_TEST_ENVIRONMENT} ${arg_ENVIRONMENT})
    set_tests_properties (${arg_TESTS} PROPERTIES ENVIRONMENT "${environment}")
endfunction()

# gtest_discover_tests in the tests' environment, with VAR=VALUE entries of
# their own after it; the other arguments are gtest_discover_tests':
#   vx_discover_tests (target [ENVIRONMENT VAR=VALUE...] [gtest_discover_tests options])
# The environment cannot go through gtest_discover_tests' PROPERTIES: CMake
# 3.25 writes a list value there as separate arguments, so that of
# ENVIRONMENT "A=1;B=2" only A=1 reaches the tests. A file that ctest reads
# after the discovered tests sets it instead, on the list of their names.
function (vx_discover_tests target)
    cmake_parse_arguments (PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
    gtest_discover_tests (${target} ${arg_UNPARSED_ARGUMENTS} TEST_LIST ${target}_TESTS)

    set (environment ${VX_TEST_ENVIRONMENT} ${arg_ENVIRONMENT})
    set (file "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
    file (GENERATE OUTPUT "${file}" CONTENT
          "if (${target}_TESTS)\n    set_tests_properties (\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\nendif()\n")
    set_property (DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()
