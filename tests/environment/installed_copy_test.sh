#!/usr/bin/env bash
# The tests test the build, whatever its user has installed. A user is made
# as tools/bootstrap.sh main leaves one (the plug-ins in ~/.vst, ~/.vst3 and
# ~/.lv2, the factory bank inside the bundles and in the data folder), who
# also points LV2_PATH and XDG_DATA_DIRS at the installed copies. Then:
#   1. the LV2 host test run by hand in that user's environment fails, once
#      for the installed bundle in ~/.lv2 (the framework's LV2 host would
#      load it instead of the build's) and once for the installed bank (a new
#      instance reads it): the fixture shows both faults;
#   2. ctest run as that user passes the tests that load the plug-in through
#      hosts and the renderer's: their environment is the build's own.
#
#   installed_copy_test.sh BUILD_DIR CTEST JUCE_HOST_TEST VST_DIR VST3_DIR LV2_DIR BANK_DIR
set -uo pipefail

build="$1" ctest="$2" host_test="$3" vst_dir="$4" vst3_dir="$5" lv2_dir="$6" bank_dir="$7"
work="$(mktemp -d /tmp/vx-installed-copy-XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The install, staged, then moved into the user's folders.
DESTDIR="$work/stage" cmake --install "$build" > /dev/null || { echo "FAILED: cmake --install"; exit 1; }
user="$work/user"
mkdir -p "$user/.vst" "$user/.vst3" "$user/.lv2" "$user/.local/share/Vexmoor" "$user/.config"
cp -a "$work/stage$vst_dir/." "$user/.vst/"
cp -a "$work/stage$vst3_dir/." "$user/.vst3/"
cp -a "$work/stage$lv2_dir/." "$user/.lv2/"
mkdir -p "$user/.local/share/Vexmoor/VX-Zavazi"
cp "$work/stage$bank_dir/vx0.vxd" "$user/.local/share/Vexmoor/VX-Zavazi/"

for installed in "$user/.lv2/VX-Zavazi-STR.lv2/vx0.vxd" "$user/.vst3/VX-Zavazi-STR.vst3/Contents/Resources/vx0.vxd" \
                 "$user/.local/share/Vexmoor/VX-Zavazi/vx0.vxd"; do
    [[ -s "$installed" ]] || { echo "FAILED: the staged install has no $installed"; exit 1; }
done

as_user() {
    env HOME="$user" XDG_CONFIG_HOME="$user/.config" XDG_DATA_HOME="$user/.local/share" \
        XDG_DATA_DIRS="$user/.local/share" LV2_PATH="$user/.lv2" "$@"
}

failures=0

# 1. The faults, shown: by hand, as that user, the LV2 host test meets the
#    installed bundle in ~/.lv2, and a new instance reads the installed bank.
mkdir -p "$work/nobody"
by_hand() {
    local what="$1" expected="$2"
    shift 2

    if env "$@" "$host_test" --gtest_filter='HostValues.ANewInstanceShowsItsRealValues' > "$work/by-hand.log" 2>&1; then
        echo "FAILED: run by hand with $what, the host test passed: the fixture does not show the fault"
        failures=$((failures + 1))
    elif ! grep -q -- "$expected" "$work/by-hand.log"; then
        echo "FAILED: run by hand with $what, the host test failed without \"$expected\":"
        sed 's/^/    /' "$work/by-hand.log" | tail -n 20
        failures=$((failures + 1))
    else
        echo "ok: run by hand with $what, the host test fails: $(grep -m 1 -- "$expected" "$work/by-hand.log")"
    fi
}

by_hand "the user's ~/.lv2" "another copy of this plug-in" \
    HOME="$user" XDG_DATA_HOME="$work/nobody" XDG_DATA_DIRS="$work/nobody"
by_hand "the user's data folders" "expected 0.5" \
    HOME="$work/nobody" XDG_DATA_HOME="$user/.local/share" XDG_DATA_DIRS="$user/.local/share"

# 2. Through ctest, as the README's test command runs them.
selection='^(HostValues|JuceHost|Lv2Host|Lv2Hostile|Vst3Host|Vst3Hostile|Vst2Host|Vst2Hostile|Lv2PatchGet|AudioUnitAdapter|Render|ReadmeExamples)'
if as_user "$ctest" --test-dir "$build" -R "$selection" -E 'WithEditors|^TestEnvironment' --output-on-failure -j 2 > "$work/ctest.log" 2>&1; then
    echo "ok: ctest as the user: $(grep -E 'tests passed' "$work/ctest.log")"
else
    echo "FAILED: ctest as the user:"
    sed 's/^/    /' "$work/ctest.log" | tail -n 60
    failures=$((failures + 1))
fi

[[ $failures -eq 0 ]]
