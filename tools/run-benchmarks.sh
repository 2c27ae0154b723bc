#!/usr/bin/env bash
# Builds and runs vx_bench, the one benchmark program, and prints its closing
# table: the engine per stereo 512-sample block on every instruction set, the
# scalar oracle and the memory passes, each relative to an FFTW-based filter
# measured in the same run; processBlock per sample with 64- and 512-sample
# host buffers; instances per core and memory per instance.
#
#   tools/run-benchmarks.sh [build-dir] [extra Google Benchmark arguments]
#
# Benchmarks need a quiet machine: on a shared one, run it under the build
# lock, e.g. flock /tmp/vx-build.lock tools/run-benchmarks.sh
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${VX_BUILD_DIR:-$root/build}}"
shift || true

if [[ ! -f "$build/build.ninja" && ! -f "$build/Makefile" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
fi

cmake --build "$build" --target vx_bench > /dev/null

log="$(mktemp)"
trap 'rm -f "$log"' EXIT

# Five repetitions, interleaved at random with those of the other benchmarks
# (so that a slow stretch of a shared machine does not fall on one benchmark
# alone and skew the ratios); the table uses their medians.
"$build/benchmarks/vx_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_color=false "$@" > "$log" 2>&1

# Everything after the Google Benchmark listing: the table.
sed -n '/^Per stereo 512-sample block/,$p' "$log"
