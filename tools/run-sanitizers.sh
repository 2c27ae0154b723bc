#!/usr/bin/env bash
# Builds the unit suites with AddressSanitizer and UndefinedBehaviorSanitizer
# (any report stops the test) and runs them. The host tests, which load the
# built plug-in binaries, and the window test stay with the normal build.
# usage: run-sanitizers.sh [build-dir]   (packages: those of bootstrap.sh)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-asan}"
jobs="$(nproc 2>/dev/null || echo 2)"

suites=(vx_dsp_tests vx_processor_tests vx_widget_tests vx_editor_tests vx_audiounit_adapter_test vx_thread_tests)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZERS="address;undefined" \
      -DVX_BUILD_TOOLS=OFF -DVX_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target "${suites[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "NOT_BUILT|Vst2Host|Vst3Host|Lv2Host|lv2_bundle|install_|EditorWindow|demo_loop" 
