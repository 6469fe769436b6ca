#!/usr/bin/env bash
# "Start Converting" on a list of 10,000 rows against a list of one: the time from the click to
# the hourglass, and the window thread's longest stall until the first converter runs (see
# bench_startlarge.cpp).
#
# usage: bench/start_large.sh [rows] [rounds]   (QUENLIDE_BUILD_DIR picks the build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUENLIDE_BUILD_DIR:-$root/build}
driver=$build/bench/bench_startlarge
source "$root/scripts/require.sh"

ensure_built "$build" bench_startlarge "$driver"

"$driver" "${1:-10000}" "${2:-5}"
