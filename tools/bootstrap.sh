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
    # the standalone's JACK audio device (the framework loads libjack at run time)
    libjack-jackd2-dev
    # Xlib for the host tests that give editors a parent window
    libx11-dev
    # the VST 2.4 interface headers
    fst-dev
    # fonts for the artwork and the editor's text
    fonts-dejavu-core fonts-dejavu-extra
    # tests and benchmarks
    libgtest-dev libbenchmark-dev libfftw3-dev
    # the LV2 bundle tests: lv2info, lv2_validate (with sordi's sord_validate)
    lilv-utils lv2-dev sordi
    # the editor's window test: a virtual display, mouse clicks, screenshots
    xvfb xauth xdotool imagemagick
)

source "$root/tools/packages.sh"
ensure_packages bootstrap "${packages[@]}"

jobs="$(nproc 2>/dev/null || echo 2)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j "$jobs"

case "$job" in
    main)
        cmake --install "$build" | grep -v "^-- Up-to-date" || true
        demo="$root/demo"
        mkdir -p "$demo"
        "$build/tools/demo-loop/vx-demo-loop" "$demo/loop.wav"
        # Three contrasting factory programs: static width, a sweep, a strong morph.
        for program in "3 wide-pads" "11 phaser-swirl" "22 strong-morph"; do
            set -- $program
            "$build/tools/render/vx-zavazi-render" "$demo/loop.wav" "$demo/$2.wav" --quiet \
                --bank "$build/data/vx0.vxd" --program-number "$1" --plot "$demo/$2.png"
        done
        cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
        echo
        echo "VST 2.4 plug-in:  $(cached VX_VST_INSTALL_DIR)/libVX-Zavazi-STR.so"
        echo "VST3 plug-in:     $(cached VX_VST3_INSTALL_DIR)/VX-Zavazi-STR.vst3"
        echo "LV2 plug-in:      $(cached VX_LV2_INSTALL_DIR)/VX-Zavazi-STR.lv2"
        echo "Standalone:       $(cached VX_BIN_INSTALL_DIR)/VX-Zavazi-STR"
        echo "Renderer:         $(cached VX_BIN_INSTALL_DIR)/vx-zavazi-render"
        echo "Factory bank:     $(cached VX_BANK_INSTALL_DIR)/vx0.vxd"
        echo "Demo input:       $demo/loop.wav"
        for name in wide-pads phaser-swirl strong-morph; do
            echo "Demo render:      $demo/$name.wav  (plot: $demo/$name.png)"
        done
        # The shell finds the standalone and the renderer by name only when
        # their folder is on PATH. Debian's ~/.profile adds ~/.local/bin for a
        # user at login, and only if the folder existed then; root's never does.
        bin="$(cached VX_BIN_INSTALL_DIR)"
        case ":$PATH:" in
            *":$bin:"*) ;;
            *)
                echo
                echo "$bin is not on your PATH: the shell does not find VX-Zavazi-STR and"
                echo "vx-zavazi-render by name. Run them as $bin/vx-zavazi-render, or put the folder on PATH:"
                echo
                echo "    export PATH=\"$bin:\$PATH\"                      # this shell"
                echo "    echo 'export PATH=\"$bin:\$PATH\"' >> ~/.bashrc  # every new shell"
                if [[ $EUID -ne 0 ]]; then
                    echo
                    echo "(Debian's ~/.profile also adds ~/.local/bin at your next login, now that the folder exists.)"
                fi
                ;;
        esac
        ;;
    test)
        ctest --test-dir "$build" --output-on-failure -j "$jobs"
        ;;
    *)
        echo "usage: bootstrap.sh [main|test]" >&2
        exit 2
        ;;
esac
