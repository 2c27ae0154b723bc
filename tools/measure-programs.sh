#!/usr/bin/env bash
# Measures every factory program as the README's table gives it, on signals
# anyone can make again bit for bit with the build's vx-demo-loop:
#   20 s of mono pink noise (--pink, fixed seed) and 10 s of a mono 80 Hz sine.
#
#   measure-programs.sh [RENDERER OPTIONS...]
#
# Prints one Markdown row per program: correlation, side against mid, the
# left-right balance below 150 Hz, 150 Hz to 2 kHz and above 2 kHz on the
# pink noise, and the left-right balance of the 80 Hz tone (negative: the
# right side is louder). Options are passed to every render, so
#   measure-programs.sh --set LowFocus=0
# measures the programs with Low Focus switched off.
#
# Uses the build in VX_BUILD_DIR (default build/); run tools/bootstrap.sh first.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_BUILD_DIR:-$root/build}"
render="$build/tools/render/vx-zavazi-render"
demo="$build/tools/demo-loop/vx-demo-loop"
bank="$build/data/vx0.vxd"

for tool in "$render" "$demo" "$bank"; do
    [[ -e "$tool" ]] || { echo "measure-programs: $tool is missing; build first (tools/bootstrap.sh)" >&2; exit 1; }
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$demo" "$scratch/pink.wav" --pink --seconds 20
"$demo" "$scratch/tone.wav" --tone 80 --seconds 10

# A number from the renderer's JSON figures ("key": value).
field() { sed -n "s/.*\"$2\": *\\(-\\{0,1\\}[0-9.e+-]*\\).*/\\1/p" "$1" | head -n 1; }
signed() { LC_ALL=C printf '%+.*f' "$2" "$1" | sed 's/^-/−/; s/^+0\.0*$/0.0/; s/^−0\.0*$/0.0/'; }

number=1  # as the window, the README and --list-programs number the programs
echo "| # | Program | Correlation | Side vs mid | L−R below 150 Hz | 150 Hz–2 kHz | above 2 kHz | L−R at 80 Hz |"
echo "|---:|---|---:|---:|---:|---:|---:|---:|"

while IFS=$'\t' read -r name _; do
    [[ -z "$name" || "$name" == \#* || "$name" == Name || "$name" == "{free}" ]] && continue

    "$render" "$scratch/pink.wav" "$scratch/out.wav" --quiet --bank "$bank" --program-number "$number" \
        --analyze-json "$scratch/pink.json" "$@"
    "$render" "$scratch/tone.wav" "$scratch/out.wav" --quiet --bank "$bank" --program-number "$number" \
        --analyze-json "$scratch/tone.json" "$@"

    tr -d '\n' < "$scratch/pink.json" | sed 's/,/,\n/g' > "$scratch/pink.txt"
    tr -d '\n' < "$scratch/tone.json" | sed 's/,/,\n/g' > "$scratch/tone.txt"

    correlation="$(field "$scratch/pink.txt" correlation)"
    mid="$(field "$scratch/pink.txt" midDb)"
    side="$(field "$scratch/pink.txt" sideDb)"
    low="$(field "$scratch/pink.txt" below150Hz)"
    middle="$(field "$scratch/pink.txt" from150HzTo2kHz)"
    high="$(field "$scratch/pink.txt" above2kHz)"
    tone="$(field "$scratch/tone.txt" below150Hz)"

    floor="$(field "$scratch/pink.txt" floorDb)"

    if [[ -n "$side" && -n "$mid" ]] && awk "BEGIN { exit !($side > ${floor:--90} + 0.5) }"; then
        width="$(signed "$(awk "BEGIN { print $side - $mid }")" 1) dB"
    else
        width="no side"
    fi

    echo "| $number | $name | $(signed "$correlation" 2) | $width | $(signed "${low:-0}" 1) | $(signed "${middle:-0}" 1)" \
         "| $(signed "${high:-0}" 1) | $(signed "${tone:-0}" 1) |"
    number=$((number + 1))
done < "$root/data/factory-bank.tsv"
