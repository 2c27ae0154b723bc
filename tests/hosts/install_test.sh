#!/usr/bin/env bash
# cmake --install puts every format where a DAW looks for it.
# usage: install_test.sh BUILD_DIR VST_DIR VST3_DIR LV2_DIR BIN_DIR
set -uo pipefail

build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" > /dev/null || { echo "0 passed, 1 failed"; exit 1; }

failures=0
for path in "$2/libVX-Zavazi-STR.so" \
            "$3/VX-Zavazi-STR.vst3/Contents/x86_64-linux/VX-Zavazi-STR.so" \
            "$4/VX-Zavazi-STR.lv2/manifest.ttl" \
            "$4/VX-Zavazi-STR.lv2/libVX-Zavazi-STR.so" \
            "$5/VX-Zavazi-STR"; do
    if [[ -e "$stage$path" ]]; then
        echo "ok: $path"
    else
        echo "FAILED: $path"
        failures=$((failures + 1))
    fi
done

echo "$((5 - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
