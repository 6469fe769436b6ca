# Sourced by the test, check and benchmark scripts. `require program package` stops the script
# with one line naming the missing program and the Debian package that has it, rather than
# letting it fail later with a puzzling message. scripts/quenlide.sh installs every package
# named here (scripts/check_setup.sh checks that it does).
require() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "MISSING: $1 is not installed (Debian package $2; bash scripts/quenlide.sh test installs it)" >&2
    exit 1
}

# `ensure_built build target program` builds the CMake target in the build folder when its
# program is not there yet, so a benchmark runs straight after a clone.
ensure_built() {
    [ -x "$3" ] || cmake --build "$1" --target "$2" -j2
}

# `median` prints the middle of the numbers on standard input, one per line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
