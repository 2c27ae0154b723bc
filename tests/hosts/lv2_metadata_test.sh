#!/usr/bin/env bash
# The LV2 bundle's metadata: lv2_validate finds nothing but two statements of
# the framework's ui.ttl (below, with the reason); each of the 128 presets, in
# the bundle's presets.ttl, is labelled with the name the plug-in reads for the
# program it selects, from the build's bank (the one installed into the
# bundle), has a comment, and sets every port to its program's value in the
# bank's table; every port has a comment; lilv sees the plug-in's class,
# maintainer, licence, short description, project and an even minor version;
# and the metadata is the same whatever bank the home of the machine that
# generates it holds.
# usage: lv2_metadata_test.sh BUNDLE URI LV2_HELPER METADATA_TOOL BANK_TABLE BANK_GENERATOR RENDERER BANK
#   LV2_HELPER      the framework's helper that writes the bundle's ttl files
#   METADATA_TOOL   vx-lv2-metadata, which the build runs after it
#   RENDERER        vx-zavazi-render, to list the programs the plug-in reads from a bank
#   BANK            the bank the build generated from BANK_TABLE
set -uo pipefail
export LC_ALL=C

bundle="$(cd "$1" && pwd)"
uri="$2" helper="$3" tool="$4" table="$5" generator="$6" renderer="$7" bank="$8"
binary="libVX-Zavazi-STR.so"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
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

# --- lv2_validate -------------------------------------------------------------
# Its complaints, one per line: "error: MESSAGE | SUBJECT | PREDICATE | OBJECT".
complaints() {
    lv2_validate "$@" 2>&1 \
        | sed -E 's/Found [0-9]+ errors? among [0-9]+ files \(checked [0-9]+ restrictions\)/\n/' \
        | awk '/^(error|warning): / { if (record != "") print record; record = $0; next }
               /^ +[^ ]/            { sub (/^ +/, ""); record = record " | " $0 }
               END                  { if (record != "") print record }' | sort
}

# The framework's ui.ttl (juce_LV2_Client.cpp, writeUiTtl) lists ui:noUserResize
# as extension data, because its UI's extension_data() answers for that URI,
# and opts:interface as an optional feature besides extension data; the LV2
# vocabulary types the first only as a feature and the second only as
# extension data. Hosts act on neither statement.
expected_complaints="$(sort <<EOF
error: Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData> | $uri:UI | http://lv2plug.in/ns/lv2core#extensionData | http://lv2plug.in/ns/extensions/ui#noUserResize
error: Object not in range <http://lv2plug.in/ns/lv2core#Feature> | $uri:UI | http://lv2plug.in/ns/lv2core#optionalFeature | http://lv2plug.in/ns/ext/options#interface
EOF
)"

found_complaints="$(complaints "$bundle"/*.ttl)"
check "lv2_validate: only the framework's two ui.ttl complaints" '[[ "$found_complaints" == "$expected_complaints" ]]'
[[ "$found_complaints" == "$expected_complaints" ]] || diff <(echo "$expected_complaints") <(echo "$found_complaints") | head -20 | sed 's/^/    /'

# --- preset labels --------------------------------------------------------------
# Labels and names are compared as sordi writes them in N-Triples (its escapes
# kept on both sides), one "PROGRAM<tab>TEXT" line per program.
label_predicate="<http://www.w3.org/2000/01/rdf-schema#label>"

# The label of the preset whose state selects a program, after the program's
# number: its index in the state plus one, as --list-programs numbers it.
preset_labels() {
    sordi -o ntriples "$1/presets.ttl" "file://$1/" 2> /dev/null | awk -v key="<$uri:Program>" -v label="$label_predicate" '
        $2 == label { text = $0; sub (/^[^ ]+ [^ ]+ "/, "", text); sub (/" \.$/, "", text); labels[$1] = text }
        $2 == "<http://lv2plug.in/ns/ext/state#state>" { state[$1] = $3 }
        $2 == key { program = $3; sub (/^"/, "", program); sub (/".*/, "", program); programs[$1] = program }
        END { for (p in state) if (state[p] in programs) print programs[state[p]] + 1 "\t" labels[p] }' | sort -n
}

# The plug-in's own reading of the bank, each name written into a Turtle
# literal and read back by sordi.
program_names="$("$renderer" --list-programs --bank "$bank" | grep -E '^ *[0-9]+  ' \
    | sed -E 's/\\/\\\\/g; s/"/\\"/g; s|^ *0*([0-9]+)  (.*)$|<urn:program:\1> '"$label_predicate"' "\2" .|' \
    | sordi -o ntriples - urn:programs 2> /dev/null | sed -E 's/^<urn:program:([0-9]+)> [^ ]+ "(.*)" \.$/\1\t\2/' | sort -n)"
labels="$(preset_labels "$bundle")"

check "128 presets, one per program"          '[[ $(cut -f1 <<< "$labels" | sort -un | wc -l) -eq 128 && $(wc -l <<< "$labels") -eq 128 ]]'
check "the plug-in reads 128 program names"   '[[ $(wc -l <<< "$program_names") -eq 128 ]]'
check "each preset labelled with its program's name" '[[ "$labels" == "$program_names" ]]'
[[ "$labels" == "$program_names" ]] || diff <(echo "$program_names") <(echo "$labels") | head -20 | sed 's/^/    /'

# --- preset values and comments -------------------------------------------------
# Each preset's port values as "PROGRAM<tab>SYMBOL<tab>VALUE" (program from 0),
# against the table: its rows from program 0, the "{free}" row after them.
pset="http://lv2plug.in/ns/ext/presets#"
lv2ns="http://lv2plug.in/ns/lv2core#"
preset_values="$(sordi -o ntriples "$bundle/presets.ttl" "file://$bundle/" 2> /dev/null | awk -v pset="$pset" -v lv2="$lv2ns" -v uri="$uri" '
    function literal(t) { sub (/^"/, "", t); sub (/".*/, "", t); return t }
    $2 == "<" lv2 "port>" { port[$3] = $1 }
    $2 == "<" lv2 "symbol>" { symbol[$1] = literal($3) }
    $2 == "<" pset "value>" { value[$1] = literal($3) }
    END { for (b in port) { p = port[b]; sub ("^<" uri ":preset", "", p); sub (/>$/, "", p); print p - 1 "\t" symbol[b] "\t" value[b] } }' | sort)"
table_values="$(awk -F '\t' '/^#/ { next } $1 == "Name" { for (i = 2; i <= NF; ++i) column[i] = $i; next }
    NF > 1 && $1 == "{free}" { for (i = 2; i <= NF; ++i) free[i] = $i; next }
    NF > 1 { for (i = 2; i <= NF; ++i) print n + 0 "\t" column[i] "\t" $i; ++n }
    END { for (; n < 128; ++n) for (i = 2; i in column; ++i) print n "\t" column[i] "\t" free[i] }' "$table" | sort)"

check "2048 preset port values, 16 for each of 128 presets" '[[ $(wc -l <<< "$preset_values") -eq 2048 ]]'
check "each preset sets each port to its program's value in the table" \
      'join -t "|" <(awk -F "\t" "{ print \$1 \"/\" \$2 \"|\" \$3 }" <<< "$preset_values" | sort -t "|" -k1,1) \
                   <(awk -F "\t" "{ print \$1 \"/\" \$2 \"|\" \$3 }" <<< "$table_values" | sort -t "|" -k1,1) \
           | awk -F "|" "(\$2 - \$3) ^ 2 < 1e-14 { ++n } END { exit n != 2048 }"'

presets_nt="$(sordi -o ntriples "$bundle/presets.ttl" "file://$bundle/" 2> /dev/null)"
manifest_nt="$(sordi -o ntriples "$bundle/manifest.ttl" "file://$bundle/" 2> /dev/null)"
check "each preset has a comment" \
      '[[ $(grep -c "^<$uri:preset[0-9]*> <http://www.w3.org/2000/01/rdf-schema#comment> \"" <<< "$presets_nt") -eq 128 ]]'
check "the manifest lists each preset with the presets file" \
      '[[ $(grep -c "^<$uri:preset[0-9]*> <http://www.w3.org/2000/01/rdf-schema#seeAlso> <file://$bundle/presets.ttl> .$" <<< "$manifest_nt") -eq 128 ]]'

# --- what hosts read: class, maintainer, licence ----------------------------------
info="$(LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2" lv2info "$uri" 2>&1)"
dsp="$(sordi -o ntriples "$bundle/dsp.ttl" "file://$bundle/" 2> /dev/null)"

check "class: Spatial Plugin"                 '[[ "$info" == *"Class:             Spatial Plugin"* ]]'
check "maintainer mailbox is a mailto: IRI"   '[[ "$info" =~ "Author Email:      mailto:"[^@[:space:]]+@[^@[:space:]]+ ]]'
check "licence: the GPL v3"                   'grep -q "^<$uri> <http://usefulinc.com/ns/doap#license> <http://spdx.org/licenses/GPL-3.0-only> .$" <<< "$dsp"'
check "a short description"                   'grep -q "^<$uri> <http://usefulinc.com/ns/doap#shortdesc> \"" <<< "$dsp"'
check "a project, with a name and the licence" \
      'grep -q "^<$uri> <http://lv2plug.in/ns/lv2core#project> <$uri:project> .$" <<< "$dsp" \
       && grep -q "^<$uri:project> <http://usefulinc.com/ns/doap#name> \"" <<< "$dsp" \
       && grep -q "^<$uri:project> <http://usefulinc.com/ns/doap#license> <http://spdx.org/licenses/GPL-3.0-only> .$" <<< "$dsp"'
minor="$(sed -nE "s|^<$uri> <http://lv2plug.in/ns/lv2core#minorVersion> \"([0-9]+)\".*|\1|p" <<< "$dsp")"
check "an even minor version ($minor)"        '[[ -n "$minor" && $((minor % 2)) -eq 0 ]]'
port_count="$(grep -c "^<$uri> <http://lv2plug.in/ns/lv2core#port> " <<< "$dsp")"
commented="$(awk '$2 == "<http://www.w3.org/2000/01/rdf-schema#comment>" { c[$1] = 1 }
                  $2 == "<http://lv2plug.in/ns/lv2core#port>" { p[$3] = 1 }
                  END { for (b in p) n += (b in c); print n + 0 }' <<< "$dsp")"
check "every port ($port_count) has a comment ($commented)" '[[ $port_count -eq 25 && $commented -eq 25 ]]'
check "only urid:map is required" \
      '[[ "$(grep "^<$uri> <http://lv2plug.in/ns/lv2core#requiredFeature> " <<< "$dsp")" == "<$uri> <http://lv2plug.in/ns/lv2core#requiredFeature> <http://lv2plug.in/ns/ext/urid#map> ." ]]'

# --- the same metadata on any build machine ---------------------------------------
# The framework's helper run on a copy of the binary, once with an empty home and
# once with a home whose bank names the programs differently, then the metadata
# tool: both must give the built bundle's files, and the tool run again on its
# own output must change nothing.
awk -F '\t' -v OFS='\t' '!/^#/ && NF > 1 && $1 != "Name" && $1 != "{free}" { $1 = "Elsewhere " $1 } { print }' \
    "$table" > "$work/other-table.tsv"
mkdir -p "$work/other/home/.local/share/Vexmoor/VX-Zavazi"
"$generator" "$work/other-table.tsv" "$work/other/home/.local/share/Vexmoor/VX-Zavazi/vx0.vxd"

for home in empty other; do
    mkdir -p "$work/$home/home" "$work/$home/bundle" "$work/$home/system"
    cp "$bundle/$binary" "$work/$home/bundle/"
    HOME="$work/$home/home" XDG_DATA_HOME="$work/$home/home/.local/share" XDG_DATA_DIRS="$work/$home/system" \
        "$helper" "$work/$home/bundle/$binary" > /dev/null 2>&1
    cp "$work/$home/bundle/manifest.ttl" "$work/$home/framework-manifest.ttl"
    "$tool" "$work/$home/bundle" "$uri" "$table"
done

if cmp -s "$work/empty/framework-manifest.ttl" "$work/other/framework-manifest.ttl"; then
    echo "note: the framework's own preset labels no longer depend on the home's bank"
fi

for file in manifest.ttl dsp.ttl ui.ttl presets.ttl; do
    check "$file: the same from an empty home and from another bank's home" \
          'cmp -s "$work/empty/bundle/$file" "$work/other/bundle/$file"'
    check "$file: the same as in the built bundle" 'cmp -s "$work/empty/bundle/$file" "$bundle/$file"'
done

"$tool" "$work/other/bundle" "$uri" "$table"
check "the metadata tool run again changes nothing" \
      'cmp -s "$work/other/bundle/manifest.ttl" "$bundle/manifest.ttl" && cmp -s "$work/other/bundle/dsp.ttl" "$bundle/dsp.ttl" \
       && cmp -s "$work/other/bundle/presets.ttl" "$bundle/presets.ttl"'

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
