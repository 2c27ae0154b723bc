#!/usr/bin/env bash
# Cross-builds the plug-in for Windows x64 with MinGW-w64 and packs it:
#   build-windows.sh          build the Windows binaries and the zip (default)
#   build-windows.sh test     the same, then the tests under Wine
#
# Everything goes into build-windows/ (or VX_WINDOWS_BUILD_DIR):
#   deps/      libpng, libjpeg-turbo, libogg and FLAC built as static Windows
#              libraries from Debian's source packages (MinGW has no package
#              of them)
#   host/      the build tools that run on this machine (factory bank
#              generator, test-signal generator)
#   wine/      the Wine prefix the tests run in; the installer's tests make
#              a fresh one of their own (tests/windows/wine-install/)
#   package/   VX-Zavazi-STR-<version>-windows-x64.zip, the installer
#              VX-Zavazi-STR-<version>-windows-x64-setup.exe (NSIS) and the
#              binaries' debug information, ...-symbols.zip
#
# The test job also compares the Windows renderer's output with the Linux
# renderer's; it takes that from the Linux build (VX_BUILD_DIR, default
# build/), so run tools/bootstrap.sh first.
#
# Works as root or, for the package step, through sudo. Idempotent.
set -euo pipefail

job="${1:-package}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${VX_WINDOWS_BUILD_DIR:-$root/build-windows}"
linux_build="${VX_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

case "$job" in
    package|test) ;;
    *) echo "usage: build-windows.sh [package|test]" >&2; exit 2 ;;
esac

packages=(
    # the build machine's toolchain
    build-essential cmake ninja-build pkg-config ccache
    # the framework's modules and its build helper (juceaide runs here)
    juce-modules-source juce-tools
    # the VST 2.4 interface headers
    fst-dev
    # GoogleTest's sources, compiled for Windows with the tests
    libgtest-dev
    # MinGW-w64 (posix threads), its zlib, and Wine to run the tests
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64
    # apt-get source unpacks with dpkg-source
    dpkg-dev
    # the installer's compiler
    nsis
    # the standalone's window under Wine: a virtual display, its screenshot
    xvfb xdotool imagemagick
)

source "$root/tools/packages.sh"
ensure_packages build-windows "${packages[@]}"

as_root() {
    if [[ $EUID -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs source indices. A fresh Debian 12 lists only binary
# packages; a second file lists the same archives for sources, leaving the
# system's own files untouched.
ensure_source_indices() {
    local name="$1" list=/etc/apt/sources.list.d/vx-deb-src.sources

    apt-cache showsrc "$name" 2>/dev/null | grep -q "^Package: $name" && return 0

    if [[ ! -e "$list" ]]; then
        echo "build-windows: adding source indices ($list)"
        local tmp
        tmp="$(mktemp)"
        for f in /etc/apt/sources.list.d/*.sources; do
            [[ -e "$f" && "$f" != "$list" ]] || continue
            # Only the entries of binary packages, as deb-src.
            awk 'BEGIN { RS = ""; ORS = "\n\n" } /(^|\n)Types:[^\n]*deb([ \t]|\n|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >> "$tmp"
        done
        if [[ -e /etc/apt/sources.list ]]; then
            sed -n 's/^[[:space:]]*deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\)[[:space:]]\+\([^[:space:]]\+\)[[:space:]]\+\(.*\)$/Types: deb-src\nURIs: \2\nSuites: \3\nComponents: \4\n/p' /etc/apt/sources.list >> "$tmp"
        fi
        as_root install -m 644 "$tmp" "$list"
        rm -f "$tmp"
    fi

    as_root apt-get update -qq
}

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
deps="$out/deps"
prefix="$deps/prefix"
mkdir -p "$out" "$deps/src"

# One static library from Debian's source package, configured with CMake and
# the Windows toolchain; skipped when its stamp exists.
build_dependency() {
    local package="$1" stamp="$prefix/.$1.done"
    shift

    [[ -e "$stamp" ]] && return 0
    ensure_source_indices "$package"

    echo "build-windows: building $package for Windows"
    rm -rf "${deps:?}/src/$package" "$deps/build/$package"
    mkdir -p "$deps/src/$package"
    # The newest version the archive serves (a mirror may lack the latest
    # security update's sources).
    local fetched=0 version
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -r -V -u); do
        if (cd "$deps/src/$package" && apt-get source -qq "$package=$version" > "$deps/src/$package.log" 2>&1); then
            fetched=1
            break
        fi
        rm -rf "${deps:?}/src/$package"/*
    done
    if ((! fetched)); then
        cat "$deps/src/$package.log" >&2
        echo "build-windows: cannot fetch the sources of $package" >&2
        exit 1
    fi
    local src
    src="$(find "$deps/src/$package" -mindepth 1 -maxdepth 1 -type d | head -n 1)"

    cmake -S "$src" -B "$deps/build/$package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
          -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -Wno-dev "$@" > /dev/null
    cmake --build "$deps/build/$package" -j "$jobs" > /dev/null
    cmake --install "$deps/build/$package" > /dev/null
    touch "$stamp"
}

build_dependency libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
build_dependency libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
build_dependency libogg -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
# The library alone (no programs, C++ classes, examples or tests); without
# the stack protector and fortified calls, which would need MinGW's libssp.
build_dependency flac -DBUILD_SHARED_LIBS=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
                      -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
                      -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF

# The framework's JPEG reader defines JPEG_INTERNALS, which wants jpegint.h
# beside jpeglib.h.
if [[ ! -e "$prefix/include/jpegint.h" ]]; then
    cp "$(find "$deps/src/libjpeg-turbo" -maxdepth 2 -name jpegint.h | head -n 1)" "$prefix/include/"
fi

# It also includes jpeglib.h inside a namespace of its own and uses that
# namespace's boolean, which the Windows jconfig.h leaves out once windows.h
# has declared the global one: declare it always (the same type, so the
# second declaration is a harmless repeat).
sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
    "$prefix/include/jconfig.h"

# The programs that run here during the build and the tests: the factory
# bank's generator, the test-file generator and the shape tables' hashes, from
# a build of this machine without the plug-in.
host="$out/host"
cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_PLUGIN=OFF -DVX_BUILD_TESTS=ON \
      -DVX_BUILD_BENCHMARKS=OFF -DVX_BUILD_TOOLS=ON > /dev/null
cmake --build "$host" -j "$jobs" --target vx-bank-generator vx-demo-loop vx_shape_table_hashes

# The Windows build. The tests compare the Windows renderer with the Linux
# build's, when there is one.
linux_renderer="$linux_build/tools/render/vx-zavazi-render"
linux_window_check="$linux_build/tests/editor/vx_window_check"
if [[ "$job" == test && ! -x "$linux_renderer" ]]; then
    echo "build-windows: no Linux renderer at $linux_renderer; run tools/bootstrap.sh first" >&2
    exit 1
fi

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tests/windows/wine-run.sh" \
      -DVX_BUILD_BENCHMARKS=OFF -DVX_BUILD_TESTS="$([[ "$job" == test ]] && echo ON || echo OFF)" \
      -DVX_HOST_BANK_GENERATOR="$host/tools/bank-generator/vx-bank-generator" \
      -DVX_HOST_DEMO_LOOP="$host/tools/demo-loop/vx-demo-loop" \
      -DVX_HOST_SHAPE_TABLE_HASHES="$host/tests/vx_shape_table_hashes" \
      -DVX_LINUX_RENDERER="$([[ -x "$linux_renderer" ]] && echo "$linux_renderer")" \
      -DVX_LINUX_WINDOW_CHECK="$([[ -x "$linux_window_check" ]] && echo "$linux_window_check")" > /dev/null

# Only what the package and the tests need (not the artwork or snapshot tools).
targets=(vx_windows_package)
[[ "$job" == test ]] && targets+=(vx_vst2_host_test vx_vst3_host_test vx_shape_table_hashes)
cmake --build "$out" -j "$jobs" --target "${targets[@]}"

for f in "$out"/package/*.zip "$out"/package/*.exe; do
    echo "build-windows: $f ($(du -k "$f" | cut -f1) KiB)"
done

[[ "$job" == test ]] || exit 0

# The tests run in a Wine prefix of the build tree, made once.
export WINEPREFIX="$out/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
if [[ ! -e "$WINEPREFIX/system.reg" ]]; then
    echo "build-windows: making the Wine prefix $WINEPREFIX"
    (unset DISPLAY WAYLAND_DISPLAY; /usr/lib/wine/wine64 wineboot --init > /dev/null 2>&1)
    /usr/lib/wine/wineserver --wait
fi

ctest --test-dir "$out" --output-on-failure -j "$jobs"
