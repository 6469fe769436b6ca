#!/usr/bin/env bash
# Fails when a file under src/ includes a folder of its own layer or one above it: the folders
# form layers, bottom to top, and each may use only the layers below.
set -euo pipefail
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}

declare -A layer=(
    [util]=0 [platform]=0
    [settings]=1
    [widgets]=2
    [inputlist]=3 [convert]=3 [results]=3 [splash]=3
    [app]=4
)

bad=0
for dir in "$src"/*/; do
    folder=$(basename "$dir")
    [ -n "${layer[$folder]+x}" ] || { echo "FAIL: src/$folder has no layer in $0"; bad=1; continue; }
    while IFS=: read -r file line target; do
        used=${target%%/*}
        [ "$used" = "$folder" ] && continue
        if [ -z "${layer[$used]+x}" ] || ((layer[$used] >= layer[$folder])); then
            echo "FAIL: ${file#"$src"/}:$line includes $target (layer of $folder may not use $used)"
            bad=1
        fi
    done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/[^"]+"' "$dir" |
             sed -E 's/^([^:]+):([0-9]+):.*"([^"]+)"/\1:\2:\3/')
done
((bad == 0)) || exit 1
echo "1 passed, 0 failed"
