#!/usr/bin/env bash
# Close to exit: starts the real program under a private X server with a window manager,
# converts a sample clip through its window (Start Converting by keyboard) and lets the first
# result play. Then it closes the results window while the clip plays ("results", the default),
# or goes back to the main window ("< Back" stops the clip) and closes that ("main"), through
# the window manager (Alt+F4), and times how long the process takes to end. Repeats, then prints
# the median and the worst.
#
# usage: bench/close_exit.sh [build dir] [tries (10)] [results|main]
#        (build dir defaults to $QUENLIDE_BUILD_DIR or ./build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${QUENLIDE_BUILD_DIR:-$root/build}}
tries=${2:-10}
which=${3:-results}
source "$root/scripts/require.sh"
require xvfb-run xvfb
require openbox openbox
require xdotool xdotool

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" "$build" "$tries" "$which"
fi

program=$build/bin/quenlide
ensure_built "$build" quenlide "$program"
clip=$(find "$build/bin/Samples" -name '*.wmv' | sort | head -n 1)

work=$(mktemp -d)
openbox --config-file /dev/null >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

# The visible top-level window titled "Quenlide" other than `$1`; waits up to 60 s.
visible_window() {
    for _ in $(seq 600); do
        for id in $(xdotool search --onlyvisible --name '^Quenlide$' 2>/dev/null); do
            [ "$id" != "${1:-}" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

one_try() {
    local home=$work/home$1
    mkdir -p "$home/config"
    # No splash: the start-up would only wait four seconds longer.
    printf '[Quenlide]\nShowAgain=1\n' >"$home/config/Tallowick.conf"
    HOME=$home XDG_CONFIG_HOME=$home/config TMPDIR=$home QT_QPA_PLATFORM=xcb \
        "$program" "$clip" >"$home/log" 2>&1 &
    local pid=$!
    local main results
    main=$(visible_window) || { echo "no main window" >&2; return 1; }
    xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
    # The list has the focus; one step back in the Tab chain is "Start Converting".
    xdotool key --clearmodifiers shift+Tab Return
    results=$(visible_window "$main") || { echo "no results window" >&2; return 1; }
    # The work file is open in the player once the clip plays.
    for _ in $(seq 100); do
        ls -l "/proc/$pid/fd" 2>/dev/null | grep -q 'tvorin.*\.mp4' && break
        sleep 0.1
    done
    ls -l "/proc/$pid/fd" | grep -q 'tvorin.*\.mp4' || { echo "no clip playing" >&2; return 1; }
    sleep 1
    xdotool windowactivate --sync "$results" >/dev/null 2>&1 || true
    if [ "$which" = main ]; then
        # The list has the focus; two steps back in the Tab chain is "< Back".
        xdotool key --clearmodifiers shift+Tab shift+Tab Return
        main=$(visible_window "$results") || { echo "no main window after Back" >&2; return 1; }
        xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
    fi
    local start end
    start=$(date +%s%N)
    xdotool key --clearmodifiers alt+F4
    wait "$pid"
    end=$(date +%s%N)
    if [ -n "$(find "$home" -name 'tvorin*.mp4')" ]; then
        echo "work files left behind" >&2
        return 1
    fi
    echo $(((end - start) / 1000000))
}

times=()
for i in $(seq "$tries"); do
    ms=$(one_try "$i")
    echo "try $i: ${ms} ms"
    times+=("$ms")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "close to exit ($which window): median $(echo "$sorted" | median) ms, worst $(echo "$sorted" | tail -n 1) ms ($tries tries)"
