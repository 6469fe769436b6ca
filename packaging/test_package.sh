#!/usr/bin/env bash
# Builds the Debian package and checks its name, contents and dependencies.
set -euo pipefail
build=${QUENLIDE_BUILD_DIR:?}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log") || { cat "$out/cpack.log"; fail "cpack"; }
debs=("$out"/quenlide_*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || fail "no quenlide_<version>_<arch>.deb in $(ls "$out")"
deb=${debs[0]}
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in ffmpeg libc6 libqt6core6 libqt6widgets6 libqt6multimedia6 libqt6multimediawidgets6 \
              qt6-qpa-plugins gstreamer1.0-plugins-good gstreamer1.0-libav; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed"
done

contents=$(dpkg-deb -c "$deb")
for path in ./usr/lib/quenlide/quenlide ./usr/lib/quenlide/HAND-M.CUR \
            ./usr/lib/quenlide/Splash/quenlide.png "./usr/lib/quenlide/Samples/Colour Bars.wmv" \
            ./usr/share/applications/quenlide.desktop \
            ./usr/share/icons/hicolor/48x48/apps/quenlide.png; do
    grep -qF "$path" <<<"$contents" || fail "package lacks $path"
done
grep -qF './usr/bin/quenlide -> ../lib/quenlide/quenlide' <<<"$contents" || fail "package lacks the bin link"
echo "1 passed, 0 failed"
