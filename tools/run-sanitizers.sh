#!/usr/bin/env bash
# Builds test suites with sanitizers and runs them; any report fails.
#   run-sanitizers.sh [address|thread] [build-dir]
# address (the default): the unit suites with AddressSanitizer and
#   UndefinedBehaviorSanitizer, in build-asan/. The host tests, which load the
#   built plug-in binaries, and the window test stay with the normal build.
# thread: the test that drives one processor from the audio thread, a host
#   thread and the editor's message thread at once, with ThreadSanitizer, in
#   build-tsan/.
# Packages: those of bootstrap.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-address}"
jobs="$(nproc 2>/dev/null || echo 2)"

case "$mode" in
    address)
        build="${2:-$root/build-asan}"
        sanitizers="address;undefined"
        suites=(vx_dsp_tests vx_processor_tests vx_widget_tests vx_editor_tests vx_audiounit_adapter_test vx_thread_tests)
        tests="."
        ;;
    thread)
        build="${2:-$root/build-tsan}"
        sanitizers="thread"
        suites=(vx_thread_tests)
        tests="^Threads"
        ;;
    *)
        echo "usage: run-sanitizers.sh [address|thread] [build-dir]" >&2
        exit 2
        ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SANITIZERS="$sanitizers" \
      -DVX_BUILD_TOOLS=OFF -DVX_BUILD_BENCHMARKS=OFF > /dev/null
start=$SECONDS
cmake --build "$build" -j "$jobs" --target "${suites[@]}"
echo "run-sanitizers ($mode): build took $((SECONDS - start)) s"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
start=$SECONDS
ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "$tests" \
      -E "NOT_BUILT|Vst2Host|Vst3Host|Lv2Host|Lv2Ui|lv2_bundle|plugin_binaries|install_|EditorWindow|demo_loop"
echo "run-sanitizers ($mode): tests took $((SECONDS - start)) s"
