#!/usr/bin/env bash
# Runs a Windows program under Wine, headless, in the Wine prefix WINEPREFIX
# (the Windows build's tests set it to a folder of the build tree). The
# Windows build's tests go through it (CMAKE_CROSSCOMPILING_EMULATOR).
#   wine-run.sh PROGRAM.exe [ARGUMENT...]
set -euo pipefail

: "${WINEPREFIX:?wine-run.sh: set WINEPREFIX to the Wine prefix to use}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No installer dialogs for Wine's .NET and HTML engines, no menu entries on
# this machine for Start-menu entries made in the prefix; no display.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}"
unset DISPLAY WAYLAND_DISPLAY

wine=/usr/lib/wine/wine64
[[ -x "$wine" ]] || wine="$(command -v wine64 || command -v wine)"

exec "$wine" "$@"
