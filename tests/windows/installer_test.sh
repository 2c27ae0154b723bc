#!/usr/bin/env bash
# The installer as a studio runs it, in a fresh Wine prefix (WINEPREFIX):
#
#   installer_test.sh install WINE_RUN INSTALLER PACKAGE_FOLDER
#     makes the prefix anew; installs silently with the default components
#     (VST3, standalone, renderer, the factory bank; no VST 2.4) and checks
#     each file is in its place, the same bytes as in the package folder, with
#     the Start-menu entry and the entry in Apps and Features; installs again
#     with /VST2 and checks the VST 2.4 plug-in came to its default folder.
#     Then leaves a user's own files beside the installed ones.
#
#   installer_test.sh uninstall WINE_RUN
#     runs the uninstall command Apps and Features runs for a silent removal
#     (QuietUninstallString), and checks that every file the two installs
#     added is gone, the entry in Apps and Features with them, and that the
#     user's own files and their folders are still there.
#
# The tests of the installed plug-ins and standalone run between the two.
set -euo pipefail

step="$1" wine_run="$2"
: "${WINEPREFIX:?installer_test.sh: set WINEPREFIX}"

drive="$WINEPREFIX/drive_c"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VX-Zavazi STR'
program_files="$drive/Program Files"
product="$program_files/Vexmoor/VX-Zavazi STR"
bundle="$program_files/Common Files/VST3/VX-Zavazi-STR.vst3"
vst2="$program_files/VSTPlugins/VX-Zavazi-STR.dll"
bank_folder="$drive/ProgramData/Vexmoor/VX-Zavazi"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/VX-Zavazi STR.lnk"
record="$WINEPREFIX.installed"   # what the installs added, for the uninstall step
user_files=("$bank_folder/My programs.vxd" "$program_files/VSTPlugins/Another plug-in.dll")

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
wineserver() { /usr/lib/wine/wineserver "$@"; }

# Every file under drive_c, one path a line.
files() { (cd "$drive" && find . -type f | LC_ALL=C sort); }

# The uninstall entry's values as reg.exe shows them ("name value" lines).
entry() { "$wine_run" reg query "$key" 2> /dev/null | tr -d '\r' | sed -n 's/^ \+\([^ ]\+\) \+REG_[A-Z_]\+ \+\(.*\)$/\1 \2/p' || true; }

case "$step" in
install)
    installer="$3" package="$4"

    rm -rf "$WINEPREFIX" "$record"
    start=$SECONDS
    "$wine_run" wineboot --init > /dev/null 2>&1
    wineserver --wait
    echo "fresh Wine prefix in $((SECONDS - start)) s"
    files > "$record.before"

    start=$SECONDS
    "$wine_run" "$installer" /S
    wineserver --wait
    echo "silent install in $((SECONDS - start)) s"

    # Each component of the default choice, as shipped.
    while read -r shipped installed; do
        if [[ ! -f "$installed" ]]; then
            fail "not installed: ${installed#"$drive"/}"
        elif ! cmp -s "$package/$shipped" "$installed"; then
            fail "${installed#"$drive"/} differs from the package's $shipped"
        else
            echo "installed: ${installed#"$drive"/}"
        fi
    done <<EOF
VX-Zavazi-STR.vst3/Contents/x86_64-win/VX-Zavazi-STR.vst3 $bundle/Contents/x86_64-win/VX-Zavazi-STR.vst3
VX-Zavazi-STR.vst3/Contents/Resources/vx0.vxd $bundle/Contents/Resources/vx0.vxd
VX-Zavazi-STR.exe $product/VX-Zavazi-STR.exe
vx-zavazi-render.exe $product/vx-zavazi-render.exe
vx0.vxd $bank_folder/vx0.vxd
LICENSE.txt $product/LICENSE.txt
EOF
    [[ -f "$shortcut" ]] && echo "installed: Start-menu entry" || fail "no Start-menu entry"
    [[ -f "$product/Uninstall.exe" ]] || fail "no uninstaller"
    [[ ! -e "$vst2" ]] || fail "the VST 2.4 plug-in was installed although it is off by default"

    values="$(entry)"
    for name in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString InstallLocation DisplayIcon EstimatedSize; do
        grep -q "^$name " <<< "$values" || fail "the Apps and Features entry has no $name"
    done
    grep -qx 'DisplayName VX-Zavazi STR' <<< "$values" || fail "the Apps and Features entry is not named VX-Zavazi STR"
    grep -qx 'QuietUninstallString "C:\\Program Files\\Vexmoor\\VX-Zavazi STR\\Uninstall.exe" /S' <<< "$values" \
        || fail "the silent uninstall command is not the installed uninstaller with /S"
    echo "Apps and Features: $(grep '^DisplayName \|^DisplayVersion \|^Publisher ' <<< "$values" | cut -d' ' -f2- | paste -sd'|')"

    # Again, adding the VST 2.4 plug-in into its default folder.
    "$wine_run" "$installer" /S /VST2
    wineserver --wait
    if cmp -s "$package/VX-Zavazi-STR.dll" "$vst2"; then
        echo "installed with /VST2: ${vst2#"$drive"/}"
    else
        fail "/VST2 did not install the VST 2.4 plug-in into C:\\Program Files\\VSTPlugins"
    fi
    entry | grep -qx 'Vst2Folder C:\\Program Files\\VSTPlugins' || fail "the VST 2.4 folder is not recorded for the uninstaller"

    files > "$record.after"
    LC_ALL=C comm -13 "$record.before" "$record.after" > "$record"
    rm -f "$record.before" "$record.after"
    echo "the installs added $(wc -l < "$record") files"

    # A user's own files beside the installed ones.
    for f in "${user_files[@]}"; do
        mkdir -p "$(dirname "$f")"
        echo "a user's file" > "$f"
    done
    ;;

uninstall)
    [[ -s "$record" ]] || { echo "no record of an install (the install step failed?)" >&2; exit 1; }

    # As Apps and Features does: the registered command. The uninstaller
    # copies itself away and runs from there; wineserver --wait waits for it.
    command="$(entry | sed -n 's/^QuietUninstallString //p')"
    [[ -n "$command" ]] || { echo "no QuietUninstallString in the Apps and Features entry" >&2; exit 1; }
    uninstaller="$(sed -n 's/^"\([^"]*\)".*/\1/p' <<< "$command")"
    arguments="${command##*\" }"
    "$wine_run" "$uninstaller" $arguments
    wineserver --wait

    left=0
    while read -r f; do
        if [[ -e "$drive/$f" ]]; then
            fail "left behind: ${f#./}"
            left=$((left + 1))
        fi
    done < "$record"
    ((left == 0)) && echo "removed: all $(wc -l < "$record") files the installs added"

    for folder in "$product" "$program_files/Vexmoor" "$bundle"; do
        [[ ! -e "$folder" ]] || fail "folder left behind: ${folder#"$drive"/}"
    done
    [[ -z "$(entry)" ]] || fail "the Apps and Features entry is still there"

    for f in "${user_files[@]}"; do
        [[ -f "$f" ]] && echo "kept: ${f#"$drive"/}" || fail "the user's ${f#"$drive"/} was removed"
    done
    ;;

*)
    echo "usage: installer_test.sh install|uninstall WINE_RUN [INSTALLER PACKAGE_FOLDER]" >&2
    exit 2
    ;;
esac

((failures == 0))
