#!/usr/bin/env bash
# Installs into a staging folder with DESTDIR, starts the installed program through its bin/ link
# and checks that it reads the files of its own folder, not the build tree's.
set -euo pipefail
build=${QUENLIDE_BUILD_DIR:?}
built_runtime=${QUENLIDE_RUNTIME_DIR:?}
stage=$(mktemp -d)
trap 'kill "${tracer:-}" 2>/dev/null || true; rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/require.sh"
require cmake cmake
require desktop-file-validate desktop-file-utils
require strace strace
require pkill procps

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >"$stage/install.log"
usr="$stage/root/usr"
program_dir="$usr/lib/quenlide"

for file in quenlide HAND-M.CUR Splash/quenlide.png "Samples/Colour Bars.wmv" \
            Samples/countdown.wmv Samples/mandelbrot.wmv translations/quenlide_de.qm; do
    [ -f "$program_dir/$file" ] || fail "not installed: $file"
done
[ -x "$program_dir/quenlide" ] || fail "program not executable"
[ -L "$usr/bin/quenlide" ] || fail "bin/quenlide is not a link"
[ "$(readlink "$usr/bin/quenlide")" = ../lib/quenlide/quenlide ] || fail "bin/quenlide points elsewhere"
for size in 16 32 48 64 128 256; do
    [ -f "$usr/share/icons/hicolor/${size}x${size}/apps/quenlide.png" ] || fail "icon $size missing"
done
desktop-file-validate "$usr/share/applications/quenlide.desktop" || fail "desktop entry invalid"
if find "$usr" -name 'partial-*' | grep -q .; then fail "half-made files installed"; fi

# A fresh user: the splash shows, so the program reads its picture folder and its hand cursor.
# On a German desktop it reads its German texts and Qt's.
export XDG_CONFIG_HOME="$stage/config" HOME="$stage/home" QT_QPA_PLATFORM=offscreen LANGUAGE=de
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
# LeakSanitizer cannot work under ptrace; a sanitized build still checks memory errors here.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    strace -f -qq -e trace=openat,open,execve -o "$stage/trace" "$usr/bin/quenlide" &
tracer=$!
# The splash stays four seconds; then the main window is up.
for _ in $(seq 1 100); do
    sleep 0.1
    grep -q 'HAND-M.CUR' "$stage/trace" 2>/dev/null && grep -q 'Splash/quenlide.png' "$stage/trace" && break
done
sleep 1
pkill -TERM -P "$tracer" 2>/dev/null || true
wait "$tracer" 2>/dev/null || true

grep -q "\"$program_dir/HAND-M.CUR\"" "$stage/trace" || fail "the installed cursor was not read"
grep -q "\"$program_dir/Splash/quenlide.png\"" "$stage/trace" || fail "the installed splash picture was not read"
grep -q "\"$program_dir/translations/quenlide_de.qm\"" "$stage/trace" || fail "the German texts were not read"
grep -q 'qtbase_de\.qm"' "$stage/trace" || fail "Qt's German texts were not read"
if grep -F "\"$built_runtime/" "$stage/trace"; then fail "the installed program read the build tree"; fi
echo "installed program reads $program_dir"
echo "1 passed, 0 failed"
