#!/usr/bin/env bash
# Start-up: how long the program takes from its start until its main window is mapped (splash
# off, empty settings), against a bare Qt window that links the same libraries, in paired
# rounds under a private X server without a window manager. Prints the medians and the ratio.
#
# usage: bench/startup.sh [build dir] [rounds (20)]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${QUENLIDE_BUILD_DIR:-$root/build}}
rounds=${2:-20}
source "$root/scripts/require.sh"
require xvfb-run xvfb
require xev x11-utils
require python3 python3

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" "$build" "$rounds"
fi

ensure_built "$build" quenlide "$build/bin/quenlide"
ensure_built "$build" bench_barewindow "$build/bench/bench_barewindow"
dbus-run-session -- python3 "$root/bench/startup.py" "$build/bin/quenlide" "$build/bench/bench_barewindow" "$rounds"
