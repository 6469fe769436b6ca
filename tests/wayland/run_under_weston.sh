#!/usr/bin/env bash
# Runs a test program as the client of a private, headless Wayland compositor (weston).
# Usage: run_under_weston.sh QT_PLUGIN_DIR PROGRAM [ARGS...]
set -uo pipefail
plugins=$1
shift

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/require.sh"
require weston weston
if [ ! -e "$plugins/platforms/libqwayland-generic.so" ]; then
    echo "FAIL: the Qt Wayland platform plugin is missing from $plugins/platforms:" \
        "install the Debian package 'qt6-wayland' (scripts/quenlide.sh does)"
    exit 1
fi

# The compositor's socket lives in a runtime folder of our own, which must be private.
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=quenlide-test-$$
weston_pid=
stop() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
    rm -rf "$runtime"
}
trap stop EXIT

XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --no-config \
    --idle-time=0 --log="$runtime/weston.log" &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
    echo "FAIL: weston did not open its socket; its log:"
    cat "$runtime/weston.log"
    exit 1
fi

env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland "$@"
