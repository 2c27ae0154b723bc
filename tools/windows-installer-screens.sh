#!/usr/bin/env bash
# Pictures of the Windows installer's pages for the documents: runs the
# installer under Wine on a virtual display (xvfb-run), in a Wine prefix of
# its own, and saves the licence and components pages as
# docs/windows-installer-licence.png and docs/windows-installer-components.png.
# Nothing is installed: the installer is stopped on the components page.
#
#   tools/windows-installer-screens.sh [INSTALLER]
# INSTALLER defaults to the one tools/build-windows.sh made.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
installer="${1:-$(ls "$root"/build-windows/package/*-setup.exe | head -n 1)}"

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$installer"
fi

export WINEPREFIX="${VX_WINDOWS_BUILD_DIR:-$root/build-windows}/wine-screens" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wine=/usr/lib/wine/wine64
[[ -e "$WINEPREFIX/system.reg" ]] || { (unset DISPLAY; "$wine" wineboot --init > /dev/null 2>&1); /usr/lib/wine/wineserver --wait; }

xdotool mousemove 1023 767
"$wine" "$installer" > /dev/null 2>&1 &

window=""
for _ in $(seq 1 60); do
    window="$(xdotool search --onlyvisible --name 'VX-Zavazi STR .* Setup' 2> /dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.5
done
[[ -n "$window" ]] || { echo "no installer window" >&2; exit 1; }

# Each page: wait until it is drawn, keep the picture if asked, go on with Enter
# (Next, then I Agree on the licence page).
page() {
    sleep 2
    [[ -z "$1" ]] || import -window "$window" "png:$root/docs/$1"
    xdotool key --window "$window" Return
}

page ""                                 # welcome
page windows-installer-licence.png      # licence
sleep 2
import -window "$window" "png:$root/docs/windows-installer-components.png"

/usr/lib/wine/wineserver -k
echo "docs/windows-installer-licence.png, docs/windows-installer-components.png"
