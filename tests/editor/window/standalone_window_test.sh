#!/usr/bin/env bash
# Opens the standalone's real window on the X display this runs in (the test
# runs it under xvfb-run), checks the window shows the 700 × 346 editor of a
# fresh instance, clicks the power switch with the mouse and checks that it
# turned on. The editor re-reads every parameter every 50 ms and sets each
# switch from it, so a switch still lit several refreshes after the click
# shows that the click reached the processor's parameter.
#
#   standalone_window_test.sh <standalone binary> <vx_window_check binary>
set -euo pipefail

standalone="$1"
check="$2"

for tool in xdotool import; do
    command -v "$tool" > /dev/null || { echo "missing $tool (bash tools/bootstrap.sh installs it)" >&2; exit 1; }
done

work="$(mktemp -d /tmp/vx-window-test-XXXXXX)"
pid=""

cleanup()
{
    if [[ -n "$pid" ]] && kill -0 "$pid" 2> /dev/null; then
        kill "$pid" 2> /dev/null || true
        for _ in $(seq 1 20); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A fresh user: no saved standalone settings or plug-in state, no factory bank.
mkdir -p "$work/home" "$work/data"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_DATA_DIRS="$work/data" XDG_CONFIG_HOME="$work/home/.config"

"$standalone" > "$work/standalone.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 120); do
    kill -0 "$pid" 2> /dev/null || { echo "the standalone exited early:" >&2; cat "$work/standalone.log" >&2; exit 1; }
    window="$(xdotool search --onlyvisible --name '^VX-Zavazi STR$' 2> /dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.5
done
[[ -n "$window" ]] || { echo "no window after 60 s" >&2; exit 1; }

# Screenshots until the window shows what is expected (it may still be
# painting, or a notice above the editor may still be coming in).
shoot_until()
{
    local state="$1" picture="$2"
    for _ in $(seq 1 40); do
        if import -window "$window" "png:$picture" 2> /dev/null \
            && "$check" "$picture" "$state" > "$work/origin" 2> "$work/check.log"; then
            cat "$work/check.log" >&2
            return 0
        fi
        sleep 0.5
    done
    cat "$work/check.log" >&2
    return 1
}

shoot_until off "$work/before.png" || { echo "the window does not show the editor with the power off" >&2; exit 1; }
read -r x y < "$work/origin"

# The middle of the power switch (28, 25, 46 × 34 in the editor).
xdotool mousemove --window "$window" $((x + 51)) $((y + 42))
sleep 0.2
xdotool click 1
sleep 0.5

shoot_until on "$work/after.png" || { echo "the power switch did not turn on" >&2; exit 1; }
echo "window test passed"
