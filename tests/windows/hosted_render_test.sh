#!/usr/bin/env bash
# The Windows plug-ins and renderer where a user has them render the Linux
# renderer's bits. Each row (a factory program, or parameters set by name) is
# rendered on one test file by the Linux renderer, with the factory bank
# installed for it; then, under Wine in WINEPREFIX, by the VST3 and VST 2.4
# plug-ins hosted by vx_vst3_host_test (its HostedPlugins test) and by the
# Windows renderer, and each output must be the Linux one, bit for bit. No
# bank file is named anywhere: every side starts from the bank's first
# program, as a fresh instance that found the bank does, so all rows pass only
# when the Windows binaries found the bank where it was put for them.
#
#   hosted_render_test.sh WINE_RUN HOST_TEST LINUX_RENDERER DEMO_LOOP BANK WORK_DIR \
#                         VST3 VST2 RENDERER
# VST3, VST2 and RENDERER are Windows paths (C:\..., or Z:/... for this
# machine's files).
set -euo pipefail

wine_run="$1" host_test="$2" linux_renderer="$3" demo_loop="$4" bank="$5" work="$6"
vst3="$7" vst2="$8" renderer="$9"

rm -rf "$work"
mkdir -p "$work/rows" "$work/linux-data/Vexmoor/VX-Zavazi"
cp "$bank" "$work/linux-data/Vexmoor/VX-Zavazi/vx0.vxd"
"$demo_loop" "$work/rows/input.wav" --seconds 4 > /dev/null

rows=(
    "wide-pads|--program 2"
    "restless-morph|--program 13"
    "strong-morph|--program 21"
    "parameters|--set On-Off=1 --set Shape=0.3337 --set Shape2=0.7781 --set Position=0.1 --set Sweep=0.9 --set Strong-On-Off=1 --set Gain=0.5"
)

# The Linux renderer's outputs, the bank installed in its data folder.
for row in "${rows[@]}"; do
    name="${row%%|*}" args="${row#*|}"
    echo "$args" > "$work/rows/$name.args"
    # shellcheck disable=SC2086
    XDG_DATA_HOME="$work/linux-data" XDG_DATA_DIRS="$work/linux-data" \
        "$linux_renderer" "$work/rows/input.wav" "$work/rows/$name.wav" --quiet $args
done

failures=0

# The rows must sound different, or the comparison proves little.
for a in "${rows[@]}"; do
    for b in "${rows[@]}"; do
        [[ "$a" < "$b" ]] || continue
        if cmp -s "$work/rows/${a%%|*}.wav" "$work/rows/${b%%|*}.wav"; then
            echo "DIFFERENT settings gave the same output: ${a%%|*}, ${b%%|*}" >&2
            failures=$((failures + 1))
        fi
    done
done

# The plug-ins, hosted.
if ! VX_RENDER_ROWS="Z:$work/rows" VX_HOSTED_VST3="$vst3" VX_HOSTED_VST2="$vst2" \
        "$wine_run" "$host_test" --gtest_filter='HostedPlugins.*' --gtest_brief=1; then
    failures=$((failures + 1))
fi

# The renderer, without --bank.
for row in "${rows[@]}"; do
    name="${row%%|*}" args="${row#*|}"
    # shellcheck disable=SC2086
    "$wine_run" "$renderer" "Z:$work/rows/input.wav" "Z:$work/$name-renderer.wav" --quiet $args
    if cmp -s "$work/rows/$name.wav" "$work/$name-renderer.wav"; then
        echo "same bits: renderer, $name"
    else
        echo "DIFFERENT: renderer, $name" >&2
        failures=$((failures + 1))
    fi
done

((failures == 0))
