#!/usr/bin/env bash
# Writes the pictures in docs/, all drawn by the build:
#   editor.png, editor-analysis.png, editor-100.png, editor-200.png
#       the window with the factory bank, playing the demo loop
#       (vx_editor_snapshot_tool --docs), under xvfb-run: the program menu needs a display, and a virtual one
#       draws the same on every machine;
#   render-plot.png
#       the renderer's plot of program 14, Restless Morph, on the demo loop.
#
#   docs_pictures.sh OUT_DIR SNAPSHOT_TOOL RENDERER DEMO_LOOP_TOOL BANK
set -euo pipefail

out="$1" tool="$2" renderer="$3" demo_loop="$4" bank="$5"
mkdir -p "$out"
work="$(mktemp -d /tmp/vx-docs-pictures-XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$demo_loop" "$work/loop.wav" > /dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$tool" --docs "$out" "$bank" "$work/loop.wav"

"$renderer" "$work/loop.wav" "$work/restless-morph.wav" --bank "$bank" --program-number 14 \
    --plot "$out/render-plot.png" --quiet
echo "$out/render-plot.png"
