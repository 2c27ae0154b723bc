# Every test ctest knows of runs in the tests' environment: HOME is the build
# tree's empty home and the plug-in finds no factory bank (both may be
# followed by entries of the test's own).
#   cmake -D CTEST=ctest -D BUILD=<build> -D HOME_FOLDER=<home> -D NO_BANK_FOLDER=<folder> -P every_test_is_isolated.cmake

cmake_policy (VERSION 3.22)

execute_process (COMMAND "${CTEST}" --test-dir "${BUILD}" --show-only=json-v1
                 OUTPUT_VARIABLE json RESULT_VARIABLE status)

if (NOT status EQUAL 0)
    message (FATAL_ERROR "ctest --show-only=json-v1 failed (${status})")
endif()

string (JSON count LENGTH "${json}" tests)
set (required "HOME=${HOME_FOLDER}" "XDG_DATA_HOME=${NO_BANK_FOLDER}" "XDG_DATA_DIRS=${NO_BANK_FOLDER}")
set (failures 0)
math (EXPR last "${count} - 1")

foreach (i RANGE ${last})
    string (JSON test GET "${json}" tests ${i})
    string (JSON name GET "${test}" name)

    # A test program that was not built stands in as <target>_NOT_BUILT,
    # which only fails.
    if (name MATCHES "_NOT_BUILT$")
        continue()
    endif()

    string (JSON properties ERROR_VARIABLE missing GET "${test}" properties)
    set (environment)

    if (NOT missing)
        string (JSON numProperties LENGTH "${properties}")
    else()
        set (numProperties 0)
    endif()

    if (numProperties GREATER 0)
        math (EXPR lastProperty "${numProperties} - 1")

        foreach (p RANGE ${lastProperty})
            string (JSON propertyName GET "${properties}" ${p} name)

            if (propertyName STREQUAL "ENVIRONMENT")
                string (JSON values GET "${properties}" ${p} value)
                string (JSON numValues LENGTH "${values}")
                math (EXPR lastValue "${numValues} - 1")

                foreach (v RANGE ${lastValue})
                    string (JSON entry GET "${values}" ${v})
                    list (APPEND environment "${entry}")
                endforeach()
            endif()
        endforeach()
    endif()

    foreach (entry IN LISTS required)
        if (NOT entry IN_LIST environment)
            message ("FAILED: ${name} runs without ${entry}")
            math (EXPR failures "${failures} + 1")
            break()
        endif()
    endforeach()
endforeach()

message ("${count} tests, ${failures} without the tests' environment")

if (failures GREATER 0)
    message (FATAL_ERROR "give these tests the environment: vx_discover_tests or vx_isolate_tests (cmake/VXTestEnvironment.cmake)")
endif()
