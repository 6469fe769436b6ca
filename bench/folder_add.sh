#!/usr/bin/env bash
# Folder add against `find`: builds a tree of 100,000 files in about 1,000 folders (a quarter of
# them .wmv, some hidden folders), warms the cache, then times `find` listing the files the
# folder add should add and Quenlide's folder add with the extension "wmv" on the same tree.
#
# usage: bench/folder_add.sh [build dir]   (default: $QUENLIDE_BUILD_DIR or ./build)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${QUENLIDE_BUILD_DIR:-$root/build}}
driver=$build/bench/bench_folderadd
runs=3
source "$root/scripts/require.sh"
require bc bc

ensure_built "$build" bench_folderadd "$driver"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree

# 10 x 10 x 10 folders below the top (1,110 folders); every 25th leaf folder is hidden. Each
# folder holds 90 files, the top folder 100: 100,000 in all. Every 4th file is a .wmv (every
# 8th spelt .WMV); a few are "~" names and hidden files.
awk -v top="$tree" 'BEGIN {
    print top
    for (a = 0; a < 10; a++) {
        print top "/Shows " a
        for (b = 0; b < 10; b++) {
            print top "/Shows " a "/season" b
            for (c = 0; c < 10; c++) {
                leaf = ((a * 100 + b * 10 + c) % 25 == 7) ? ".cache" c : "Episode" c
                print top "/Shows " a "/season" b "/" leaf
            }
        }
    }
}' >"$work/folders"
xargs -d '\n' mkdir -p <"$work/folders"
awk -v top="$tree" '
function files(dir, count,    i, ext, name) {
    for (i = 0; i < count; i++) {
        n++
        if (n % 8 == 0) ext = ".WMV"; else if (n % 4 == 0) ext = ".wmv"
        else if (n % 4 == 1) ext = ".txt"; else if (n % 4 == 2) ext = ".avi"; else ext = ".jpg"
        name = "clip " n
        if (n % 997 == 0) name = "~" name
        if (n % 1009 == 0) name = "." name
        print dir "/" name ext
    }
}
{ files($0, $0 == top ? 100 : 90) }' "$work/folders" >"$work/files"
xargs -d '\n' touch <"$work/files"
echo "tree: $(wc -l <"$work/folders") folders, $(wc -l <"$work/files") files in $tree"

# What the folder add should give: .wmv in any case, no "~" names, nothing below hidden folders.
list_with_find() {
    find "$tree" -mindepth 1 -type d -name '.*' -prune -o \
        -type f -iname '*.wmv' ! -name '~*' -print
}

# Warm the cache.
list_with_find >/dev/null
"$driver" "$tree" wmv 1 >/dev/null

find_rows=$(list_with_find | wc -l)
# Wall and processor seconds of each find run; the machine may be shared, so both are shown.
TIMEFORMAT='%R %U %S'
find_times=$(for _ in $(seq "$runs"); do
    { time list_with_find >/dev/null; } 2>&1
done)
find_seconds=$(echo "$find_times" | awk '{ print $1 }' | median)
find_cpu=$(echo "$find_times" | awk '{ printf "%.3f\n", $2 + $3 }' | median)

result=$("$driver" "$tree" wmv "$runs")
echo "$result" | sed 's/^/  /'
summary=$(echo "$result" | tail -n 1)
field() { echo "$summary" | sed -E "s/.*(^| )$1=([0-9.]+).*/\2/"; }
quenlide_seconds=$(field median_seconds)
quenlide_cpu=$(field median_cpu_seconds)
stall_ms=$(field longest_stall_ms)
stall_cpu_ms=$(field longest_stall_cpu_ms)
rows=$(field rows)

echo "rows added:        $rows (find lists $find_rows)"
echo "Quenlide time:     ${quenlide_seconds} s wall, ${quenlide_cpu} s processor (median of $runs)"
echo "find time:         ${find_seconds} s wall, ${find_cpu} s processor (median of $runs)"
echo "ratio:             $(echo "scale=1; $quenlide_seconds / $find_seconds" | bc) wall," \
    "$(echo "scale=1; $quenlide_cpu / $find_cpu" | bc) processor"
# The wall-clock stall includes the time other programs had the processor; the second figure is
# what the window's thread itself spent in its longest stretch without a turn.
echo "longest stall:     ${stall_ms} ms wall, ${stall_cpu_ms} ms processor in the window's thread"
[ "$rows" -eq "$find_rows" ] || { echo "row count differs from find" >&2; exit 1; }
