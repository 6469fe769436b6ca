#!/usr/bin/env bash
# The converter sandbox's cost per file: preparing it, and starting ffmpeg with and without it,
# paired and alternated (see bench_sandbox.cpp). Target: under 5 ms per file.
#
# usage: bench/sandbox.sh [rounds]   (QUENLIDE_BUILD_DIR picks the build, default build/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUENLIDE_BUILD_DIR:-$root/build}
driver=$build/bench/bench_sandbox
source "$root/scripts/require.sh"
require ffmpeg ffmpeg

ensure_built "$build" bench_sandbox "$driver"

line=$("$driver" "${1:-100}")
echo "$line"
value() { sed -n "s/.*$1=\([-0-9.]*\).*/\1/p" <<<"$line"; }
awk -v w="$(value added_wall_ms)" -v c="$(value added_cpu_ms)" 'BEGIN {
    printf "added per file: %.2f ms wall, %.2f ms processor time   (target < 5 ms)\n", w, c
    exit !(w < 5 && c < 5)
}'
