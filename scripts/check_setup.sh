#!/usr/bin/env bash
# Fails when a script names an outside program's package in a `require` line that the set-up in
# scripts/quenlide.sh does not install: a machine that has the program by chance would pass the
# tests and hide the missing install step.
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

installed=$(sed -n '/^packages=(/,/^)/p' "$root/scripts/quenlide.sh" | sed 's/#.*//' | tr -s ' \t' '\n')
[ -n "$installed" ] || { echo "FAIL: no package list found in scripts/quenlide.sh"; exit 1; }

bad=0
checked=0
while IFS=: read -r file line program package; do
    checked=$((checked + 1))
    if ! grep -qxF "$package" <<<"$installed"; then
        echo "FAIL: ${file#"$root"/}:$line requires $program from $package, which scripts/quenlide.sh does not install"
        bad=1
    fi
done < <(grep -rnE '^[[:space:]]*require[[:space:]]+[^[:space:]]+[[:space:]]+[^[:space:]]+' \
             -I "$root/tests" "$root/packaging" "$root/bench" "$root/scripts" "$root/.ci" |
         sed -E 's/^([^:]+):([0-9]+):[[:space:]]*require[[:space:]]+([^[:space:]]+)[[:space:]]+([^[:space:];]+).*/\1:\2:\3:\4/')
((checked > 0)) || { echo "FAIL: no require lines found"; exit 1; }
((bad == 0)) || exit 1
echo "$checked require lines, every package installed by the set-up"
echo "1 passed, 0 failed"
