#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with the address and
# undefined-behaviour sanitizers) and runs each one for a bounded time:
#   run-fuzzers.sh [seconds-per-fuzzer]      (default 60)
#
# The fuzzers are the folders of tests/fuzz/corpus/; fuzzer <name> is the
# target vx_fuzz_<name>. Each one first runs every input in
# tests/fuzz/regressions/<name>/ once, then fuzzes a fresh copy of its seed
# corpus and its regression inputs. Any finding (sanitizer report, broken
# invariant, timeout, memory limit) fails the script; the input that caused
# it is left in <build>/findings/<name>/ and belongs, once fixed, in the
# regressions folder. Works as root or, for the package step, through sudo.
#
# With VX_FUZZ_KEEP=1, a clean run merges what it found into the seed corpus
# (libFuzzer's -merge=1: only inputs that reach code the corpus did not), so
# that the corpus grows from run to run; commit tests/fuzz/corpus/ afterwards.
# The summary gives each fuzzer's executions per second and corpus size.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VX_FUZZ_BUILD_DIR:-$root/build-fuzz}"
fuzzdir="$root/tests/fuzz"

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source juce-tools fst-dev
    # the standalone's JACK device (its headers)
    libjack-jackd2-dev
    # libFuzzer and the sanitizer runtimes
    clang libclang-rt-14-dev
)

source "$root/tools/packages.sh"
ensure_packages run-fuzzers "${packages[@]}"

# Largest input each fuzzer generates: a bank must fit a whole factory bank.
max_len_of() {
    case "$1" in
        bank_reader) echo 131072 ;;
        preset_reader) echo 8192 ;;
        audio_file_reader) echo 16384 ;;
        *) echo 4096 ;;
    esac
}

# audio_file_reader runs only when asked (VX_FUZZ_AUDIO_FILES=1): the
# framework's FLAC reader shifts negative samples left (undefined behaviour,
# juce_FlacAudioFormat.cpp), which the sanitizers report on the first FLAC
# seed; it is the framework's code, not ours, and would fail every run.
fuzzers=()
for dir in "$fuzzdir"/corpus/*/; do
    name="$(basename "$dir")"
    if [[ "$name" == audio_file_reader && "${VX_FUZZ_AUDIO_FILES:-0}" != 1 ]]; then
        continue
    fi
    fuzzers+=("$name")
done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVX_BUILD_FUZZERS=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF -DVX_BUILD_TOOLS=OFF > /dev/null
start=$SECONDS
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${fuzzers[@]/#/vx_fuzz_}"
echo "run-fuzzers: build took $((SECONDS - start)) s"

failed=()
summary=()

for name in "${fuzzers[@]}"; do
    exe="$build/tests/fuzz/vx_fuzz_$name"
    findings="$build/findings/$name"
    work="$build/fuzz-corpus/$name"
    log="$build/fuzz-$name.log"
    rm -rf "$work" "$findings"
    mkdir -p "$work" "$findings"

    options=(-max_len="$(max_len_of "$name")" -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$findings/")

    mapfile -t regressions < <(find "$fuzzdir/regressions/$name" -type f 2>/dev/null | sort)

    if ((${#regressions[@]})); then
        echo "run-fuzzers: $name: ${#regressions[@]} regression inputs"
        if ! "$exe" "${options[@]}" "${regressions[@]}" > "$log" 2>&1; then
            tail -n 40 "$log"
            failed+=("$name (regression input)")
            summary+=("$name: a regression input fails")
            continue
        fi
        cp "${regressions[@]}" "$work/"
    fi

    cp "$fuzzdir/corpus/$name"/* "$work/"

    echo "run-fuzzers: $name: fuzzing for $seconds s"
    if "$exe" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "$work" > "$log" 2>&1; then
        result="clean"
    else
        tail -n 60 "$log"
        result="FINDING in $findings"
        failed+=("$name")
    fi

    executions="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")"
    rate="$(grep -o 'exec/s: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")"
    kept=""

    if [[ "$result" == clean && "${VX_FUZZ_KEEP:-0}" == 1 ]]; then
        before="$(ls "$fuzzdir/corpus/$name" | wc -l)"
        "$exe" "${options[@]}" -merge=1 "$fuzzdir/corpus/$name" "$work" >> "$log" 2>&1
        kept=", $(( $(ls "$fuzzdir/corpus/$name" | wc -l) - before )) new inputs kept in the seed corpus"
    fi

    summary+=("$name: $executions executions in $seconds s ($rate per second at the end), corpus $(ls "$work" | wc -l) inputs, $result$kept")
done

echo "run-fuzzers: results"
printf '  %s\n' "${summary[@]}"

if ((${#failed[@]})); then
    echo "run-fuzzers: findings in ${failed[*]}" >&2
    exit 1
fi
