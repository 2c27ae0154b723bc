#!/usr/bin/env bash
# The tests test the build, whatever its user has installed. A user is made
# as tools/bootstrap.sh main leaves one (the plug-ins in ~/.vst, ~/.vst3 and
# ~/.lv2, the factory bank inside the bundles and in the data folder), who
# also points LV2_PATH and XDG_DATA_DIRS at the installed copies. Then:
#   1. the LV2 host test run by hand as that user fails: the framework's LV2
#      host would load the installed copy, and the fixture shows the fault;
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

# 1. The fault, shown: a new LV2 instance reads the installed bundle's bank.
if as_user "$host_test" --gtest_filter='HostValues.ANewInstanceShowsItsRealValues' > "$work/by-hand.log" 2>&1; then
    echo "FAILED: run by hand as the user, the LV2 host test passed: the fixture does not put an installed copy in its way"
    failures=$((failures + 1))
else
    echo "ok: run by hand as the user, the LV2 host test fails:"
    grep -m 3 -E "Failure|another copy|expected" "$work/by-hand.log" | sed 's/^/    /'
fi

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
