#!/usr/bin/env bash
# cmake --install puts every format where a DAW looks for it, and the factory
# bank where the plug-in looks for it: in the data folder and inside the VST3
# and LV2 bundles, each copy the build's bank. A system-wide install (a
# throwaway configuration of the same sources with VX_INSTALL_SYSTEM_WIDE=ON,
# building only the bank) puts the bank under the prefix's share folder.
# usage: install_test.sh BUILD_DIR VST_DIR VST3_DIR LV2_DIR BIN_DIR BANK_DIR BANK_FILE SOURCE_DIR
set -uo pipefail

build="$1" bank="$7" source="$8"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
failures=0
checks=0

check() {
    checks=$((checks + 1))
    if eval "$2"; then
        echo "ok: $1"
    else
        echo "FAILED: $1"
        failures=$((failures + 1))
    fi
}

DESTDIR="$stage/user" cmake --install "$build" > /dev/null || { echo "0 passed, 1 failed: cmake --install"; exit 1; }

for path in "$2/libVX-Zavazi-STR.so" \
            "$3/VX-Zavazi-STR.vst3/Contents/x86_64-linux/VX-Zavazi-STR.so" \
            "$4/VX-Zavazi-STR.lv2/manifest.ttl" \
            "$4/VX-Zavazi-STR.lv2/libVX-Zavazi-STR.so" \
            "$5/VX-Zavazi-STR"; do
    check "$path" '[[ -e "$stage/user$path" ]]'
done

for path in "$3/VX-Zavazi-STR.vst3/Contents/Resources/vx0.vxd" \
            "$4/VX-Zavazi-STR.lv2/vx0.vxd" \
            "$6/vx0.vxd"; do
    check "$path is the build's bank" 'cmp -s "$bank" "$stage/user$path"'
done

system="$stage/system-wide"
if cmake -S "$source" -B "$system/build" -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_PLUGIN=OFF -DVX_BUILD_TESTS=OFF \
         -DVX_BUILD_BENCHMARKS=OFF -DVX_INSTALL_SYSTEM_WIDE=ON -DCMAKE_INSTALL_PREFIX="$system/prefix" > "$system.log" 2>&1 \
   && cmake --build "$system/build" --target vx_factory_bank >> "$system.log" 2>&1 \
   && cmake --install "$system/build" >> "$system.log" 2>&1; then
    check "system-wide: PREFIX/share/Vexmoor/VX-Zavazi/vx0.vxd is the build's bank" \
          'cmp -s "$bank" "$system/prefix/share/Vexmoor/VX-Zavazi/vx0.vxd"'
    check "system-wide: every file installed under the prefix" \
          '[[ -s "$system/build/install_manifest.txt" && -z "$(grep -v "^$system/prefix/" "$system/build/install_manifest.txt")" ]]'
else
    sed 's/^/    /' "$system.log"
    check "system-wide: configure, build the bank and install" false
fi

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
