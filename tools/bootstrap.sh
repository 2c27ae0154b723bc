#!/usr/bin/env bash
# Installs what the project needs from Debian, builds it in Release and runs
# one job:
#   bootstrap.sh main   build everything and run the demo (the default)
#   bootstrap.sh test   build everything and run the whole test suite
#
# Works as root or, for the package step, through sudo. Idempotent: when every
# package is installed, apt is not called at all.
set -euo pipefail

job="${1:-main}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_BUILD_DIR:-$root/build}"

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config ccache
    # the framework (pulls in the GTK, WebKit, ALSA, FreeType and X11 headers)
    juce-modules-source juce-tools
    # the VST 2.4 interface headers
    fst-dev
    # fonts for the artwork and the editor's text
    fonts-dejavu-core fonts-dejavu-extra
    # tests and benchmarks
    libgtest-dev libbenchmark-dev
    # the LV2 bundle test (lv2info)
    lilv-utils
    # the editor's window test: a virtual display, mouse clicks, screenshots
    xvfb xauth xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    sudo=()
    if [[ $EUID -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "bootstrap: run as root or install sudo" >&2; exit 1; }
        sudo=(sudo)
    fi
    echo "bootstrap: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi

jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "$jobs"

case "$job" in
    main)
        cmake --install "$build" | grep -v "^-- Up-to-date" || true
        mkdir -p "$root/demo"
        "$build/tools/dsp-demo/vx-dsp-demo" --out "$root/demo/zavazi-demo.wav"
        ;;
    test)
        ctest --test-dir "$build" --output-on-failure -j "$jobs"
        ;;
    *)
        echo "usage: bootstrap.sh [main|test]" >&2
        exit 2
        ;;
esac
