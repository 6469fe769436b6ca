#!/usr/bin/env bash
# Converts ten generated 60-second 640x480 WMV clips through "Start Converting" (headless), then
# runs the same ten ffmpeg command lines in a shell loop, and compares the two.
#   bench/convert.sh            (QUENLIDE_BUILD_DIR picks the build, default build/)
# The clips are kept in $QUENLIDE_BENCH_CLIPS (default <build>/bench/clips) so reruns are quick.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUENLIDE_BUILD_DIR:-$root/build}
driver=$build/bench/bench_convert
clips_dir=${QUENLIDE_BENCH_CLIPS:-$build/bench/clips}
count=10
source "$root/scripts/require.sh"
require ffmpeg ffmpeg

ensure_built "$build" bench_convert "$driver"

mkdir -p "$clips_dir"
clips=()
for i in $(seq 1 "$count"); do
    clip=$clips_dir/clip$i.wmv
    if [ ! -s "$clip" ]; then
        echo "making $clip"
        ffmpeg -nostdin -loglevel error -y \
            -f lavfi -i "testsrc2=size=640x480:rate=25:duration=60" \
            -f lavfi -i "sine=frequency=$((300 + 40 * i)):duration=60" \
            -c:v wmv2 -b:v 1500k -c:a wmav2 -b:a 128k -shortest "$clip.part.wmv"
        mv "$clip.part.wmv" "$clip"
    fi
    clips+=("$clip")
done
cat "${clips[@]}" >/dev/null # both sides read from a warm cache

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/quenlide" "$work/shell"

echo "Quenlide: converting $count clips ..."
line=$(temp="$work/quenlide" "$driver" "${clips[@]}")
echo "  $line"
value() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$line"; }
q_wall_ms=$(value wall_ms)
q_cpu_ms=$(value cpu_ms)
q_results=$(value results)

echo "Shell loop: the same $count command lines ..."
start_ns=$(date +%s%N)
i=0
for clip in "${clips[@]}"; do
    i=$((i + 1))
    ffmpeg -i "$clip" -b 600 -vcodec mpeg4 -ab 128 -acodec aac "$work/shell/tvorin$i.mp4" \
        </dev/null >/dev/null 2>&1 || true
done
end_ns=$(date +%s%N)
s_wall_ms=$(((end_ns - start_ns) / 1000000))
s_results=$(find "$work/shell" -name '*.mp4' -size +0 | wc -l)
echo "  files=$count results=$s_results wall_ms=$s_wall_ms"

awk -v q="$q_wall_ms" -v s="$s_wall_ms" -v c="$q_cpu_ms" -v n="$count" 'BEGIN {
    printf "ratio of wall times (Quenlide / shell): %.3f   (target <= 1.05)\n", q / s
    printf "added time per file: %.0f ms   (target <= 200 ms)\n", (q - s) / n
    printf "Quenlide CPU while waiting: %.2f%% of one core (%.0f ms in %.1f s)   (target < 2%%)\n", c / q * 100, c, q / 1000
}'
[ "$q_results" = "$count" ] && [ "$s_results" = "$count" ]
