#!/usr/bin/env bash
# "Save Results" of 2 GB of results against `cp`: makes eight 256 MiB result files, then times,
# in turns, a plain copy of them into an output folder (`cp` and a sync of each file, as the
# save syncs each copy) and Quenlide's save into the same folder, and prints the longest time the
# results window's event loop went without a turn while it saved.
#
# usage: bench/save_stall.sh [build dir] [runs (3)]   (default: $QUENLIDE_BUILD_DIR or ./build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${QUENLIDE_BUILD_DIR:-$root/build}}
runs=${2:-3}
driver=$build/bench/bench_save
source "$root/scripts/require.sh"
require bc bc

ensure_built "$build" bench_save "$driver"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/results" "$work/out"
for i in $(seq 8); do
    head -c $((256 * 1024 * 1024)) /dev/urandom >"$work/results/result $i.mp4"
done
echo "results: $(du -sh "$work/results" | cut -f1) in 8 files"


cp_times=()
save_times=()
stalls=()
for run in $(seq "$runs"); do
    rm -f "$work/out"/*
    start=$(date +%s%N)
    for file in "$work/results"/*; do
        cp "$file" "$work/out/" && sync "$work/out/$(basename "$file")"
    done
    end=$(date +%s%N)
    cp_times+=("$(echo "scale=3; ($end - $start) / 1000000000" | bc)")
    rm -f "$work/out"/*
    line=$("$driver" "$work/results" "$work/out" 1 | tail -n 1)
    field() { echo "$line" | sed -E "s/.*(^| )$1=([0-9.]+).*/\2/"; }
    save_times+=("$(field median_seconds)")
    stalls+=("$(field longest_stall_ms)")
    echo "run $run: cp ${cp_times[-1]} s, Quenlide ${save_times[-1]} s," \
        "longest stall ${stalls[-1]} ms"
done

cp_median=$(printf '%s\n' "${cp_times[@]}" | median)
save_median=$(printf '%s\n' "${save_times[@]}" | median)
echo "cp time:           ${cp_median} s (median of $runs)"
echo "Quenlide time:     ${save_median} s (median of $runs)"
echo "ratio:             $(echo "scale=2; $save_median / $cp_median" | bc)"
echo "longest stall:     $(printf '%s\n' "${stalls[@]}" | sort -n | tail -n 1) ms (aim: under 50 ms)"
