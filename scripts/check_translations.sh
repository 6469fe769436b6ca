#!/usr/bin/env bash
# Fails when a text of the program has no finished translation in a shipped language, or when a
# translation is kept for a text the program no longer has. lupdate itself tells: it is run over
# the sources into copies of the .ts files, and what it marks "unfinished" (new or never
# translated) or "vanished" (gone from the code) is reported.
#   scripts/check_translations.sh [root]
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
source "$root/scripts/require.sh"
lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || require lupdate qt6-l10n-tools
require python3 python3
copies=$(mktemp -d)
trap 'rm -rf "$copies"' EXIT

shopt -s nullglob
ts_files=("$root"/translations/*.ts)
((${#ts_files[@]} > 0)) || { echo "FAIL: no translations in translations/"; exit 1; }
cp "${ts_files[@]}" "$copies/"
"$lupdate" -locations none -extensions cpp,h "$root/src" -ts "$copies"/*.ts >"$copies/lupdate.log" 2>&1 ||
    { cat "$copies/lupdate.log"; echo "FAIL: lupdate"; exit 1; }

bad=0
for ts in "$copies"/*.ts; do
    name=$(basename "$ts")
    # The source text of each message that is not finished, with why.
    problems=$(python3 - "$ts" <<'PY'
import sys
import xml.etree.ElementTree as tree
for context in tree.parse(sys.argv[1]).getroot().iter("context"):
    for message in context.iter("message"):
        kind = message.find("translation").get("type")
        if kind in ("unfinished", "vanished", "obsolete"):
            what = "no translation" if kind == "unfinished" else "no longer in the code"
            print("%s: %s: %r" % (context.findtext("name"), what, message.findtext("source")))
PY
)
    if [ -n "$problems" ]; then
        echo "FAIL: $name:"
        sed 's/^/    /' <<<"$problems"
        bad=1
    else
        echo "$name: $(grep -o 'Found [0-9]* source text' "$copies/lupdate.log" | head -n 1 | grep -o '[0-9]*') texts, every one translated"
    fi
done
((bad == 0)) || { echo "(cmake --build build --target update_translations brings the .ts files up to date)"; exit 1; }
echo "1 passed, 0 failed"
