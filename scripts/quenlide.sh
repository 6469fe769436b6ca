#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quenlide, builds it, then starts it ("run") or runs every
# test ("test"). Safe to run again: installed packages and an existing build are reused.
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUENLIDE_BUILD_DIR:-$root/build}

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins
    libqt6multimedia6 libqt6multimediawidgets6 libgl-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
    ffmpeg xvfb xauth fonts-liberation2 fonts-dejavu-core
    desktop-file-utils dpkg-dev file
    # Called by the tests, checks and benchmarks (scripts/check_setup.sh keeps this in step
    # with their `require` lines).
    strace procps lintian appstream bc
    # Wayland and window-manager runs of the program.
    qt6-wayland weston openbox
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null ||
            { echo "MISSING: sudo (Debian package sudo); or run this as root" >&2; exit 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

case "$mode" in
run)
    exec "$build/bin/quenlide"
    ;;
test)
    cd "$build"
    # Widget tests draw offscreen; the few that need a real window get a virtual X display.
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)"
    ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
