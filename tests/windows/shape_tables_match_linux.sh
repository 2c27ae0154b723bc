#!/usr/bin/env bash
# The engine's shape tables have the same bits on Windows as on this machine:
# the hashes vx_shape_table_hashes prints, built for each and run (the Windows
# one under Wine), must be the same lines.
#   shape_tables_match_linux.sh HOST_PROGRAM WINE_RUN WINDOWS_PROGRAM
set -euo pipefail

host="$("$1")"
windows="$("$2" "$3" | tr -d '\r')"

echo "this machine:"; echo "$host"
echo "Windows:";      echo "$windows"

if [[ "$host" != "$windows" ]]; then
    echo "DIFFERENT shape tables on Windows" >&2
    exit 1
fi
