#!/usr/bin/env bash
# The LV2 bundle as lilv sees it: the plug-in with its name, four audio ports
# and its latency port, and the sixteen parameters as control input ports with
# their names, the bank table's program 0 as defaults, 0..1 ranges and the
# switches toggled; no parameter is left as a patch property.
# usage: lv2_bundle_test.sh LV2_FOLDER URI BANK_TABLE
set -uo pipefail

folder="$(cd "$1" && pwd)"
uri="$2"
table="$3"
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

info="$(LV2_PATH="$folder" lv2info "$uri" 2>&1)"
ttl="$(cat "$folder"/*.lv2/dsp.ttl)"

check "lv2info lists the plug-in"           '[[ "$info" == *"Name:              VX-Zavazi STR"* ]]'
check "it reports latency on a port"        '[[ "$info" == *"Has latency:       yes"* ]]'
check "four audio ports"                    '[[ $(grep -c "lv2core#AudioPort" <<< "$info") -eq 4 ]]'
check "two audio inputs"                    '[[ $(grep -c "Symbol:      audio_in_" <<< "$info") -eq 2 ]]'
check "two audio outputs"                   '[[ $(grep -c "Symbol:      audio_out_" <<< "$info") -eq 2 ]]'
check "a latency port"                      '[[ "$info" == *"Symbol:      latency"* ]]'
check "no parameter left as a patch property" '[[ $(grep -c "a lv2:Parameter" <<< "$ttl") -eq 0 && "$ttl" != *"patch:writable"* ]]'

# lv2info's port blocks as "INDEX<tab>SYMBOL<tab>NAME<tab>MIN<tab>MAX<tab>DEFAULT<tab>TOGGLED<tab>INPUT-CONTROL".
ports="$(awk '
    function flush() { if (index_ != "") print index_ "\t" symbol "\t" name "\t" min "\t" max "\t" def "\t" toggled "\t" (input && control) }
    /^\tPort [0-9]+:$/ { flush(); index_ = $2; sub (/:/, "", index_); symbol = name = min = max = def = ""; toggled = input = control = 0; inPort = 1; next }
    /^\t[A-Z]/ && !/^\tPort/ { flush(); index_ = ""; inPort = 0 }
    !inPort { next }
    /lv2core#ControlPort/ { control = 1 }
    /lv2core#InputPort/ { input = 1 }
    /lv2core#toggled/ { toggled = 1 }
    /^\t\tSymbol: / { symbol = $2 }
    /^\t\tName: / { name = $0; sub (/^\t\tName: +/, "", name) }
    /^\t\tMinimum: / { min = $2 }
    /^\t\tMaximum: / { max = $2 }
    /^\t\tDefault: / { def = $2 }
    END { flush() }' <<< "$info")"

# The table's program 0 (its first row after the header and "{free}") by column name.
program0="$(awk -F '\t' '/^#/ { next } $1 == "Name" { for (i = 2; i <= NF; ++i) column[i] = $i; next }
                        $1 != "{free}" && NF > 1 { for (i = 2; i <= NF; ++i) print column[i] "\t" $i; exit }' "$table")"

names=("Image Depth" "Shape" "Shape2" "Sweep" "Speed" "Position" "On-Off" "Left-On-Off" "Right-On-Off"
       "Stereo-On-Off" "Morph-On-Off" "Freeze-On-Off" "Normal-On-Off" "Strong-On-Off" "Gain" "Low Focus")
symbols=(ImageDepth Shape ShapeTwo Sweep Speed Position OnButton LeftButton RightButton StereoButton MorphButton
         FreezeButton NormalButton StrongButton Gain LowFocus)

for k in "${!symbols[@]}"; do
    symbol="${symbols[$k]}"
    row="$(awk -F '\t' -v s="$symbol" '$2 == s' <<< "$ports")"
    expected_default="$(awk -F '\t' -v s="$symbol" '$1 == s { print $2 }' <<< "$program0")"
    toggled=0; (( k >= 6 && k <= 13 )) && toggled=1
    check "port $((9 + k)): $symbol, \"${names[$k]}\", a control input from 0 to 1 with program 0's value" \
          'awk -F "\t" -v i=$((9 + k)) -v n="${names[$k]}" -v d="$expected_default" -v t=$toggled "
               \$1 == i && \$3 == n && \$4 + 0 == 0 && \$5 + 0 == 1 && \$7 == t && \$8 == 1 && (\$6 - d) ^ 2 < 1e-12 { ok = 1 }
               END { exit ! ok }" <<< "$row"'
done

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
