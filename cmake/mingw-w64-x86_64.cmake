# Cross-compiling for Windows x64 with Debian's MinGW-w64 (the posix-threads
# variant of GCC, whose C++ threads sit on winpthread).
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# tools/build-windows.sh passes it, with the framework's CMake package and the
# static libraries it builds beside.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (VX_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER   ${VX_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${VX_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER  ${VX_MINGW_TRIPLE}-windres)
set (CMAKE_AR           /usr/bin/${VX_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set (CMAKE_RANLIB       /usr/bin/${VX_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers come from the MinGW tree (and from prefixes given in
# CMAKE_PREFIX_PATH or CMAKE_FIND_ROOT_PATH); programs from the build machine.
list (APPEND CMAKE_FIND_ROOT_PATH /usr/${VX_MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The framework's CMake package is architecture-independent apart from its
# build helper, juceaide, which runs here: Debian's native one is used.
set (JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")

# No DLL of the compiler's runtime beside the binaries: libgcc, libstdc++ and
# winpthread are linked in.
set (CMAKE_EXE_LINKER_FLAGS_INIT    "-static-libgcc -static-libstdc++ -static")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# GCC cannot align the stack beyond 16 bytes on 64-bit Windows, yet spills
# AVX and AVX-512 registers with aligned moves (which fault on a misaligned
# slot); the assembler turns every aligned vector move into its unaligned
# form, which is as fast on aligned data. The results are the same bits.
set (CMAKE_C_FLAGS_INIT   "-Wa,-muse-unaligned-vector-move")
set (CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
