# Floating-point rules for everything this project compiles.
#
# The engine's output is defined down to the order and rounding of every
# single-precision operation, so no compiler may fuse a*b + c into one rounding
# (GCC does by default for GNU C++ on targets with FMA) and nothing may be built
# with -ffast-math, whatever the build type or -march. These flags are added
# after CMAKE_CXX_FLAGS on the command line, so they win over anything passed
# there.
set (VX_FP_FLAGS -ffp-contract=off -fno-fast-math)

# Warnings for our own targets (not for the framework's modules).
set (VX_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)

function (vx_set_fp_rules target)
    target_compile_options (${target} PRIVATE ${VX_FP_FLAGS})
endfunction()

function (vx_set_warnings target)
    target_compile_options (${target} PRIVATE ${VX_WARNING_FLAGS})
endfunction()

# Every target of the project, the framework's modules included, keeps exact
# rounding: the processor's parameter mapping is specified to the bit as well.
add_compile_options (${VX_FP_FLAGS})

# Opt-in sanitizer builds, e.g. -DVX_SANITIZERS="address;undefined" or
# -DVX_SANITIZERS=thread. Undefined behaviour stops the program, so a test that
# reaches any fails.
if (VX_SANITIZERS)
    list (JOIN VX_SANITIZERS "," VX_SANITIZER_LIST)
    add_compile_options (-fsanitize=${VX_SANITIZER_LIST} -fno-omit-frame-pointer -g)
    add_link_options (-fsanitize=${VX_SANITIZER_LIST})

    if ("undefined" IN_LIST VX_SANITIZERS)
        add_compile_options (-fno-sanitize-recover=undefined -fsanitize=float-cast-overflow)
    endif()
endif()

# Links a test, tool or benchmark against the plug-in's shared code. The
# framework's modules are compiled once, into VXZavazi; the target takes their
# headers and compile definitions from it instead of compiling them again.
function (vx_link_shared_code target)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:VXZavazi,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:VXZavazi,COMPILE_DEFINITIONS>)
    target_link_libraries (${target} PRIVATE VXZavazi juce::juce_recommended_config_flags)
endfunction()
