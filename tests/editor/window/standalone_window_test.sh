#!/usr/bin/env bash
# Opens the standalone's real window on the X display this runs in (the test
# runs it under xvfb-run), checks the window shows the 700 × 346 editor of a
# fresh instance, clicks the power switch with the mouse and checks that it
# turned on. The editor re-reads every parameter every 50 ms and sets each
# switch from it, so a switch still lit several refreshes after the click
# shows that the click reached the processor's parameter.
#
# Then, with the factory bank installed, it opens the window again, checks it
# shows the first program, clicks the program bar's "next program" key and
# checks that the window shows the second program, name included.
#
#   standalone_window_test.sh <standalone binary> <vx_window_check binary> <factory bank>
set -euo pipefail

standalone="$1"
check="$2"
bank="$3"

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

# A fresh user in <folder>: no saved standalone settings or plug-in state, no
# factory bank unless one is put there. Starts the standalone and waits for
# its window.
window=""
start_standalone()
{
    local user="$1"
    mkdir -p "$user/home" "$user/data"
    export HOME="$user/home" XDG_DATA_HOME="$user/data" XDG_DATA_DIRS="$user/data" XDG_CONFIG_HOME="$user/home/.config"

    "$standalone" > "$user/standalone.log" 2>&1 &
    pid=$!

    window=""
    for _ in $(seq 1 120); do
        kill -0 "$pid" 2> /dev/null || { echo "the standalone exited early:" >&2; cat "$user/standalone.log" >&2; exit 1; }
        window="$(xdotool search --onlyvisible --name '^VX-Zavazi STR$' 2> /dev/null | head -n 1 || true)"
        [[ -n "$window" ]] && break
        sleep 0.5
    done
    [[ -n "$window" ]] || { echo "no window after 60 s" >&2; exit 1; }
}

start_standalone "$work/first"

# Screenshots until the window shows what is expected (it may still be
# painting, or a notice above the editor may still be coming in).
shoot_until()
{
    local state="$1" picture="$2" program="${3:-}"
    for _ in $(seq 1 40); do
        if import -window "$window" "png:$picture" 2> /dev/null \
            && "$check" "$picture" "$state" $program > "$work/origin" 2> "$work/check.log"; then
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

# Second run: the factory bank installed, the first program showing.
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
pid=""
mkdir -p "$work/second/data/Vexmoor/VX-Zavazi"
cp "$bank" "$work/second/data/Vexmoor/VX-Zavazi/vx0.vxd"
export VX_WINDOW_CHECK_BANK="$bank"
start_standalone "$work/second"

shoot_until program "$work/program1.png" 0 || { echo "the window does not show the first factory program" >&2; exit 1; }
read -r x y < "$work/origin"

# The middle of the program bar's "next program" key (186 + 26, 303, 24 x 25).
xdotool mousemove --window "$window" $((x + 224)) $((y + 315))
sleep 0.2
xdotool click 1
sleep 0.5

shoot_until program "$work/program2.png" 1 || { echo "next program did not show the second program" >&2; exit 1; }
echo "window test passed"
