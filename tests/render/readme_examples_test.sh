#!/usr/bin/env bash
# Runs the renderer examples of the README, so that the manual stays true.
#   readme_examples_test.sh README RENDERER DEMO_LOOP_TOOL BANK
# Every ```sh block that follows a line "<!-- example -->" is run with bash -e
# in a scratch folder holding the files the examples name (song.wav, a stereo
# mix; stems/*.wav), with the renderer on the PATH and the factory bank where
# a user's install puts it. A command that fails fails the test.
set -euo pipefail

readme="$1" renderer="$2" demo_loop="$3" bank="$4"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/data/Vexmoor/VX-Zavazi" "$work/home" "$work/run/stems"
ln -s "$renderer" "$work/bin/vx-zavazi-render"
cp "$bank" "$work/data/Vexmoor/VX-Zavazi/vx0.vxd"
export PATH="$work/bin:$PATH" HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/none"

cd "$work/run"
"$demo_loop" loop.wav > /dev/null
# A stereo song and three stems, made from the generated loop.
vx-zavazi-render loop.wav song.wav --program 2 --quiet
for stem in drums keys pad; do cp song.wav "stems/$stem.wav"; done

blocks=0
script=""
state=outside

while IFS= read -r line || [[ -n "$line" ]]; do
    case "$state" in
        outside) [[ "$line" == "<!-- example -->" ]] && state=marked ;;
        marked)  if [[ "$line" == '```sh' ]]; then state=inside; else state=outside; fi ;;
        inside)
            if [[ "$line" == '```' ]]; then
                blocks=$((blocks + 1))
                echo "--- example $blocks"
                printf '%s\n' "$script"
                bash -euo pipefail -c "$script" > "$work/out.txt" 2>&1 || {
                    cat "$work/out.txt"
                    echo "FAILED: example $blocks of $readme"
                    exit 1
                }
                script=""
                state=outside
            else
                script+="$line"$'\n'
            fi ;;
    esac
done < "$readme"

if ((blocks == 0)); then
    echo "no examples found in $readme"
    exit 1
fi

echo "all $blocks examples ran"
