#!/usr/bin/env bash
# Each plug-in binary exports exactly its format's entry points: all of them
# (a host looks them up by name) and nothing else (any other global symbol can
# bind to, or be bound by, a symbol of the same name in the host or in another
# plug-in loaded into it).
# usage: exported_symbols_test.sh FORMAT BINARY "SYMBOL..." [FORMAT BINARY "SYMBOL..."]...
set -uo pipefail

failures=0
rows=0

while (($# >= 3)); do
    format="$1" binary="$2" expected="$(tr ' ' '\n' <<< "$3" | sed '/^$/d' | sort)"
    shift 3
    rows=$((rows + 1))

    if ! exported="$(nm -D --defined-only --format=posix "$binary" | awk '{ print $1 }' | sort)"; then
        echo "FAILED: $format: cannot read the dynamic symbols of $binary"
        failures=$((failures + 1))
        continue
    fi

    extra="$(comm -13 <(echo "$expected") <(echo "$exported") | c++filt)"
    missing="$(comm -23 <(echo "$expected") <(echo "$exported"))"

    if [[ -z "$extra" && -z "$missing" ]]; then
        echo "ok: $format exports $(echo $exported)"
    else
        echo "FAILED: $format ($binary)"
        [[ -n "$missing" ]] && sed 's/^/    missing entry point: /' <<< "$missing"
        [[ -n "$extra" ]] && sed 's/^/    exported besides the entry points: /' <<< "$extra"
        failures=$((failures + 1))
    fi
done

if (($# != 0 || rows == 0)); then
    echo "usage: exported_symbols_test.sh FORMAT BINARY \"SYMBOL...\" [...]" >&2
    exit 2
fi

echo "$((rows - failures)) passed, $failures failed"
((failures == 0))
