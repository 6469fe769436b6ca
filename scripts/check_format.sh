#!/usr/bin/env bash
# Fails when a C++ file has drifted from .clang-format, naming each such file; `clang-format -i
# FILE` formats it. Checks the files git tracks, or every one under the source folders where the
# tree is no git checkout.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
source "$root/scripts/require.sh"
require clang-format clang-format

cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find src tests bench tools -name '*.cpp' -o -name '*.h' | sort)
fi
((${#files[@]} > 0)) || { echo "FAIL: no C++ files found under $root"; exit 1; }

if ! report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
    echo "$report"
    grep -oE '^[^: ]+\.(cpp|h):' <<<"$report" | sort -u |
        sed -E 's/:$//; s/^/FAIL: differs from .clang-format: /'
    exit 1
fi
echo "${#files[@]} C++ files, every one formatted as .clang-format says"
echo "1 passed, 0 failed"
