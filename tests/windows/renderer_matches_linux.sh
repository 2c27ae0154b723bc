#!/usr/bin/env bash
# The Windows renderer, run under Wine, writes the same bits as the Linux
# renderer: one test file (32-bit float, so every bit of the engine's output
# reaches the file) rendered with each row's settings by both, the two outputs
# compared byte for byte. Rows: the parameters' defaults, factory programs
# covering every mode (static width, sweeps, morphs, freeze, strong, mono to
# stereo) and shapes set directly, so that the shape tables are built from
# many different sine arguments; then FLAC written and read.
#   renderer_matches_linux.sh WINE_RUN WINDOWS_RENDERER LINUX_RENDERER DEMO_LOOP BANK WORK_DIR
set -euo pipefail

wine_run="$1" windows_renderer="$2" linux_renderer="$3" demo_loop="$4" bank="$5" work="$6"

rm -rf "$work"
mkdir -p "$work/no-factory-bank"
input="$work/loop.wav"
"$demo_loop" "$input" --seconds 6 > /dev/null

# Z: is this machine's root in the Wine prefix.
win() { echo "Z:$1"; }

rows=(
    "defaults|"
    "subtle-air|--bank BANK --program 0"
    "wide-pads|--bank BANK --program 2"
    "fast-sweep|--bank BANK --program 9"
    "phaser-swirl|--bank BANK --program 10"
    "restless-morph|--bank BANK --program 13"
    "frozen-dense|--bank BANK --program 17"
    "strong-extreme|--bank BANK --program 20"
    "strong-morph|--bank BANK --program 21"
    "mono-strong-spread|--bank BANK --program 25"
    "shapes-low|--set On-Off=1 --set Shape=0 --set Shape2=0.01 --set Morph-On-Off=1 --set Sweep=0.9"
    "shapes-odd|--set On-Off=1 --set Shape=0.3337 --set Shape2=0.7781 --set Morph-On-Off=1 --set Strong-On-Off=1"
    "shapes-high|--set On-Off=1 --set Shape=1 --set Shape2=0.999 --set Position=0.1 --set Speed=0.93"
)

failures=0

for row in "${rows[@]}"; do
    name="${row%%|*}"
    read -r -a linux_args <<< "${row#*|}"
    windows_args=("${linux_args[@]}")
    for k in "${!linux_args[@]}"; do
        if [[ "${linux_args[$k]}" == BANK ]]; then
            linux_args[$k]="$bank"
            windows_args[$k]="$(win "$bank")"
        fi
    done

    # No installed factory bank on either side: the Linux renderer's XDG
    # folders are empty, the Wine prefix has none.
    XDG_DATA_HOME="$work/no-factory-bank" XDG_DATA_DIRS="$work/no-factory-bank" \
        "$linux_renderer" "$input" "$work/$name-linux.wav" --quiet "${linux_args[@]}"
    "$wine_run" "$windows_renderer" "$(win "$input")" "$(win "$work/$name-windows.wav")" --quiet "${windows_args[@]}"

    if cmp -s "$work/$name-linux.wav" "$work/$name-windows.wav"; then
        echo "same bits: $name ($(stat -c %s "$work/$name-linux.wav") bytes)"
    else
        echo "DIFFERENT: $name: $(cmp -l "$work/$name-linux.wav" "$work/$name-windows.wav" 2>&1 | wc -l) bytes differ" >&2
        failures=$((failures + 1))
    fi
done

# FLAC, written: the same samples as the Linux renderer's file. The two
# encoders may pack them differently, so both files are decoded by the Linux
# renderer (effect off) and the decoded files compared.
linux_flac_render() { XDG_DATA_HOME="$work/no-factory-bank" XDG_DATA_DIRS="$work/no-factory-bank" "$linux_renderer" "$@"; }
linux_flac_render "$input" "$work/fast-sweep-linux.flac" --quiet --bank "$bank" --program 9
"$wine_run" "$windows_renderer" "$(win "$input")" "$(win "$work/fast-sweep-windows.flac")" --quiet --bank "$(win "$bank")" --program 9
for side in linux windows; do
    linux_flac_render "$work/fast-sweep-$side.flac" "$work/fast-sweep-$side-decoded.wav" --quiet
done
if cmp -s "$work/fast-sweep-linux-decoded.wav" "$work/fast-sweep-windows-decoded.wav"; then
    echo "same samples: FLAC written ($(stat -c %s "$work/fast-sweep-windows.flac") bytes)"
else
    echo "DIFFERENT: the Windows renderer's FLAC file decodes to other samples than the Linux renderer's" >&2
    failures=$((failures + 1))
fi

# FLAC, read: a FLAC input rendered by both gives the same bits.
linux_flac_render "$work/fast-sweep-linux.flac" "$work/flac-input-linux.wav" --quiet --set On-Off=1 --set Sweep=0.8 --set Strong-On-Off=1
"$wine_run" "$windows_renderer" "$(win "$work/fast-sweep-linux.flac")" "$(win "$work/flac-input-windows.wav")" --quiet \
    --set On-Off=1 --set Sweep=0.8 --set Strong-On-Off=1
if cmp -s "$work/flac-input-linux.wav" "$work/flac-input-windows.wav"; then
    echo "same bits: FLAC read ($(stat -c %s "$work/flac-input-linux.wav") bytes)"
else
    echo "DIFFERENT: the Windows renderer reads the FLAC file otherwise than the Linux renderer" >&2
    failures=$((failures + 1))
fi

# The rows must sound different, or the comparison proves little.
if cmp -s "$work/defaults-linux.wav" "$work/strong-morph-linux.wav"; then
    echo "DIFFERENT settings gave the same output: the settings did not reach the renderer" >&2
    failures=$((failures + 1))
fi

((failures == 0))
