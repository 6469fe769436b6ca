#!/usr/bin/env bash
# Fails when a program built from the conversion core alone needs a Qt library other than Qt
# Core: the core (util/, settings/, convert/) must work without widgets, a display or a media
# back end. The program links the core's libraries whole, so a widget used anywhere in them
# already fails its link; this checks what the linker made it need.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/require.sh"
require readelf binutils
program=${1:?usage: check_core_links.sh PROGRAM}

needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$(basename "$program") needs:" $needed
grep -q '^libQt6Core\.so' <<<"$needed" || { echo "FAIL: Qt Core is not among them"; exit 1; }
others=$(grep '^libQt6' <<<"$needed" | grep -v '^libQt6Core\.so' || true)
[ -z "$others" ] || { echo "FAIL: the core needs" $others; exit 1; }
echo "1 passed, 0 failed"
