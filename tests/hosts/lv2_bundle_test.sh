#!/usr/bin/env bash
# The LV2 bundle as lilv sees it: the plug-in with its name, four audio ports
# and its latency port, and the fifteen parameters declared with their names.
# usage: lv2_bundle_test.sh LV2_FOLDER URI
set -uo pipefail

folder="$(cd "$1" && pwd)"
uri="$2"
failures=0

check() {
    if eval "$2"; then
        echo "ok: $1"
    else
        echo "FAILED: $1"
        failures=$((failures + 1))
    fi
}

info="$(LV2_PATH="$folder" lv2info "$uri" 2>&1)"
ttl="$(cat "$folder"/*.lv2/dsp.ttl)"

check "lv2info lists the plug-in"           '[[ "$info" == *"Name:              VX-Zavazi STR"* ]]'
check "it reports latency on a port"        '[[ "$info" == *"Has latency:       yes"* ]]'
check "four audio ports"                    '[[ $(grep -c "lv2core#AudioPort" <<< "$info") -eq 4 ]]'
check "two audio inputs"                    '[[ $(grep -c "Symbol:      audio_in_" <<< "$info") -eq 2 ]]'
check "two audio outputs"                   '[[ $(grep -c "Symbol:      audio_out_" <<< "$info") -eq 2 ]]'
check "a latency port"                      '[[ "$info" == *"Symbol:      latency"* ]]'
check "sixteen parameters"                  '[[ $(grep -c "a lv2:Parameter" <<< "$ttl") -eq 16 ]]'

for name in "Image Depth" "Shape" "Shape2" "Sweep" "Speed" "Position" "On-Off" "Left-On-Off" "Right-On-Off" \
            "Stereo-On-Off" "Morph-On-Off" "Freeze-On-Off" "Normal-On-Off" "Strong-On-Off" "Gain"; do
    check "parameter \"$name\"" '[[ "$ttl" == *"rdfs:label \"$name\""* ]]'
done

echo "$((22 - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
