#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quenlide, builds it, then starts it ("run"), checks the source
# format and runs every test ("test"), or runs every test on a build with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer ("sanitize", in build-sanitize/). Safe to run
# again: installed packages and an existing build are reused.
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUENLIDE_BUILD_DIR:-$root/build}

packages=(
    build-essential cmake pkg-config libseccomp-dev
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    libqt6multimedia6 libqt6multimediawidgets6 libgl-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
    ffmpeg xvfb xauth fonts-liberation2 fonts-dejavu-core
    desktop-file-utils dpkg-dev file
    # Called by the tests, checks and benchmarks (scripts/check_setup.sh keeps this in step
    # with their `require` lines).
    strace procps lintian appstream bc xdotool x11-utils binutils clang-format python3
    # Private message buses and stand-ins for the desktop's services.
    dbus-daemon python3-dbusmock
    # Wayland and window-manager runs of the program.
    qt6-wayland weston openbox
)

# Leak stacks name glibc's inner functions only with its symbols; tests/lsan.supp relies on them.
[ "$mode" != sanitize ] || packages+=(libc6-dbg)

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

configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "$mode" = sanitize ]; then
    build=${QUENLIDE_SANITIZE_BUILD_DIR:-$root/build-sanitize}
    sanitizers=-fsanitize=address,undefined
    configure=(-DCMAKE_BUILD_TYPE=Debug
        "-DCMAKE_CXX_FLAGS=$sanitizers -fno-sanitize-recover=all -fno-omit-frame-pointer"
        "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers")
    # Every report ends the process with a failure, leaks included. The libraries' own leaks are
    # listed in tests/lsan.supp. The default fast unwinder stays: the slow one deadlocks inside
    # the software GL driver. Set now because the build runs the sanitized picture drawer too.
    # Without intercept_tls_get_addr=0 the leak check at exit crashes now and then on a bogus
    # dynamic TLS range it recorded (glibc 2.36); TLS blocks are still found through their DTV.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=1:intercept_tls_get_addr=0
    export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
    # The report says where; a debugger's stack of the abort adds nothing.
    export QTEST_DISABLE_STACK_DUMP=1
fi
# A compiler cache, when the machine has one, makes rebuilding the second build cheap.
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
fi

# The test run, the one CI makes, first checks that the sources keep to .clang-format.
[ "$mode" != test ] || bash "$root/scripts/check_format.sh" "$root"

cmake -S "$root" -B "$build" "${configure[@]}"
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
sanitize)
    cd "$build"
    # Address and leak reports go to files, so one from any process counts (the converter
    # stand-in, the installed program), not only from the test executables themselves.
    reports=$build/sanitizer-reports
    rm -rf "$reports"
    mkdir -p "$reports"
    export ASAN_OPTIONS=$ASAN_OPTIONS:log_path=$reports/asan:log_exe_name=1
    # UBSan beside ASan ignores log_path and writes to standard error; a report from a program
    # a test started shows in that test's output, so every test's whole output is kept.
    output=$build/sanitize-tests.xml
    # debian_package only strips and packs the files; none of the sanitized code runs in it.
    status=0
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure -j"$(nproc)" -E '^debian_package$' \
        --output-junit "$output" --test-output-size-passed 16000000 || status=$?
    for report in "$reports"/*; do
        [ -e "$report" ] || continue
        echo "=== sanitizer report: $(basename "$report")"
        cat "$report"
        status=1
    done
    if grep -n 'runtime error:' "$output"; then
        echo "=== undefined behaviour reported, see $output"
        status=1
    fi
    exit "$status"
    ;;
*)
    echo "usage: $0 [run|test|sanitize]" >&2
    exit 2
    ;;
esac
