#!/usr/bin/env bash
# The pictures in docs/ are what the build draws: the tool that writes them
# (tools/editor-snapshots/docs_pictures.sh) draws them again into a scratch
# folder, and each committed picture must equal its new one pixel for pixel.
# docs/ holds no picture the tool does not write, but for the Windows
# pictures (windows-*.png), which the Windows build draws under Wine
# (tools/windows-installer-screens.sh and the standalone window test).
#   docs_pictures_test.sh DOCS_DIR WRITER SNAPSHOT_TOOL RENDERER DEMO_LOOP_TOOL BANK
set -uo pipefail

docs="$1" writer="$2"
shift 2
work="$(mktemp -d /tmp/vx-docs-pictures-test-XXXXXX)"
trap 'rm -rf "$work"' EXIT

command -v compare > /dev/null || { echo "missing ImageMagick's compare (bash tools/bootstrap.sh installs it)"; exit 1; }
bash "$writer" "$work" "$@" > "$work/writer.log" 2>&1 || { cat "$work/writer.log"; echo "FAILED: the pictures were not drawn"; exit 1; }

failures=0
fresh=0

for picture in "$work"/*.png; do
    name="$(basename "$picture")"
    fresh=$((fresh + 1))

    if [[ ! -f "$docs/$name" ]]; then
        echo "FAILED: docs/$name is missing"
        failures=$((failures + 1))
        continue
    fi

    differing="$(compare -metric AE "$docs/$name" "$picture" null: 2>&1)"

    if [[ "$differing" == "0" ]]; then
        echo "ok: docs/$name"
    else
        echo "FAILED: docs/$name is not what the build draws ($differing pixels differ)"
        failures=$((failures + 1))
    fi
done

for picture in "$docs"/*.png; do
    name="$(basename "$picture")"
    [[ "$name" == windows-*.png ]] && continue

    if [[ ! -f "$work/$name" ]]; then
        echo "FAILED: docs/$name is not drawn by the build"
        failures=$((failures + 1))
    fi
done

if ((fresh == 0)); then
    echo "FAILED: the writer drew no picture"
    exit 1
fi

if ((failures > 0)); then
    echo "Draw them again with: cmake --build build --target vx_docs_pictures (and commit docs/)"
    exit 1
fi
