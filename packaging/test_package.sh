#!/usr/bin/env bash
# Builds the Debian package and checks its name, contents and dependencies, that lintian finds
# no error or warning in it, and that its AppStream metainfo is valid and agrees with the desktop
# entry.
set -euo pipefail
build=${QUENLIDE_BUILD_DIR:?}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/require.sh"
require cpack cmake
require dpkg-shlibdeps dpkg-dev
require file file
require lintian lintian
require appstreamcli appstream

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/quenlide_*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || fail "no quenlide_<version>_<arch>.deb in $(ls "$out")"
deb=${debs[0]}
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in ffmpeg libc6 libqt6core6 libqt6widgets6 libqt6multimedia6 libqt6multimediawidgets6 \
              qt6-qpa-plugins qt6-translations-l10n gstreamer1.0-plugins-good gstreamer1.0-libav libseccomp2; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed"
done

grep -q "\bqt6-wayland\b" <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks qt6-wayland"

contents=$(dpkg-deb -c "$deb")
metainfo=./usr/share/metainfo/com.example.quenlide.metainfo.xml
for path in ./usr/lib/quenlide/quenlide ./usr/lib/quenlide/HAND-M.CUR \
            ./usr/lib/quenlide/Splash/quenlide.png "./usr/lib/quenlide/Samples/Colour Bars.wmv" \
            ./usr/lib/quenlide/translations/quenlide_de.qm ./usr/lib/quenlide/translations/quenlide_es.qm \
            ./usr/lib/quenlide/translations/quenlide_fr.qm \
            ./usr/share/applications/quenlide.desktop \
            ./usr/share/icons/hicolor/48x48/apps/quenlide.png \
            ./usr/share/man/man1/quenlide.1.gz ./usr/share/doc/quenlide/copyright \
            ./usr/share/doc/quenlide/changelog.gz "$metainfo"; do
    grep -qF "$path" <<<"$contents" || fail "package lacks $path"
done
grep -qF './usr/bin/quenlide -> ../lib/quenlide/quenlide' <<<"$contents" || fail "package lacks the bin link"

# Informational tags are allowed; an error or a warning fails.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 ||
    { cat "$out/lintian.log"; fail "lintian reports errors or warnings"; }
echo "lintian: $(grep -c '^[EW]:' "$out/lintian.log" || true) errors and warnings"

dpkg-deb -x "$deb" "$out/root"
appstreamcli validate --no-net "$out/root/$metainfo" >"$out/appstream.log" 2>&1 ||
    { cat "$out/appstream.log"; fail "appstreamcli rejects the metainfo"; }
desktop_file=$out/root/usr/share/applications/$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' \
    "$out/root/$metainfo")
[ -f "$desktop_file" ] || fail "the metainfo's launchable names no installed desktop entry"
desktop_key() { sed -n "s/^$1=//p" "$desktop_file" | head -n 1; }
metainfo_tag() { sed -n "s:.*<$1[^>]*>\(.*\)</$1>.*:\1:p" "$out/root/$metainfo" | head -n 1; }
[ "$(desktop_key Name)" = "$(metainfo_tag name)" ] || fail "desktop entry and metainfo name differ"
[ "$(desktop_key Icon)" = "$(metainfo_tag icon)" ] || fail "desktop entry and metainfo icon differ"
echo "appstream: $(tail -n 1 "$out/appstream.log")"
echo "1 passed, 0 failed"
