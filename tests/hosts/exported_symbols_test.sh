#!/usr/bin/env bash
# Each plug-in binary exports exactly its format's entry points: all of them
# (a host looks them up by name) and nothing else (any other global symbol can
# bind to, or be bound by, a symbol of the same name in the host or in another
# plug-in loaded into it).
# usage: exported_symbols_test.sh [--pe OBJDUMP] FORMAT BINARY "SYMBOL..." [FORMAT BINARY "SYMBOL..."]...
# With --pe the binaries are Windows DLLs and programs, whose export table
# OBJDUMP -p prints (a program's entry points are none: "-").
set -uo pipefail

failures=0
rows=0
objdump=""

if [[ "${1:-}" == --pe ]]; then
    objdump="$2"
    shift 2
fi

exports_of() {
    if [[ -n "$objdump" ]]; then
        # The names of the table "[Ordinal/Name Pointer] Table", up to the
        # blank line after it; no table, no names.
        "$objdump" -p "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
                                  table && NF == 0 { table = 0 }
                                  table { print $NF }' | sort
    else
        nm -D --defined-only --format=posix "$1" | awk '{ print $1 }' | sort
    fi
}

while (($# >= 3)); do
    format="$1" binary="$2" expected="$(tr ' ' '\n' <<< "$3" | sed '/^-\?$/d' | sort)"
    shift 3
    rows=$((rows + 1))

    if ! exported="$(exports_of "$binary")"; then
        echo "FAILED: $format: cannot read the exported symbols of $binary"
        failures=$((failures + 1))
        continue
    fi

    extra="$(comm -13 <(echo "$expected") <(echo "$exported") | c++filt)"
    missing="$(comm -23 <(echo "$expected") <(echo "$exported"))"

    if [[ -z "$extra" && -z "$missing" ]]; then
        echo "ok: $format exports $(echo ${exported:-nothing})"
    else
        echo "FAILED: $format ($binary)"
        [[ -n "$missing" ]] && sed 's/^/    missing entry point: /' <<< "$missing"
        [[ -n "$extra" ]] && sed 's/^/    exported besides the entry points: /' <<< "$extra"
        failures=$((failures + 1))
    fi
done

if (($# != 0 || rows == 0)); then
    echo "usage: exported_symbols_test.sh [--pe OBJDUMP] FORMAT BINARY \"SYMBOL...\" [...]" >&2
    exit 2
fi

echo "$((rows - failures)) passed, $failures failed"
((failures == 0))
