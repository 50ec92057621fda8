#!/usr/bin/env bash
# The Debian package CPack makes of this build (into a folder of the test's
# own, under /usr): its fields, dependencies worked out from the binaries
# and the card tool's programs recommended, and what it holds (both
# programs, the demo card, the desktop entry, its MIME type, the icons, the
# metainfo, and none of the desktop's databases, which are the system's).
# Then it is installed with dpkg into a throwaway root, the installed
# program started there on its demo card, the card tool run, and it is
# removed, leaving nothing of it.
#   deb_test.sh BUILD_DIR VERSION HOMEPAGE METAINFO
set -euo pipefail
BUILD=$1
VERSION=$2
HOMEPAGE=$3
METAINFO=$4
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/installed_programs.sh"
for tool in cpack dpkg-deb dpkg dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed (Debian packages cmake, dpkg and dpkg-dev): the package is not made"
        exit 77
    }
done
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

cpack --config "$BUILD/CPackConfig.cmake" -B "$TMP/out" >"$TMP/cpack.txt" 2>&1 ||
    fail "cpack says: $(cat "$TMP/cpack.txt")"
DEB=$(find "$TMP/out" -maxdepth 1 -name '*.deb')
[ "$(basename "$DEB")" = "pointchip_${VERSION}_$(dpkg --print-architecture).deb" ] ||
    fail "cpack made \"$(basename "$DEB")\": $(cat "$TMP/cpack.txt")"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = pointchip ] || fail "the package is named \"$(field Package)\""
[ "$(field Version)" = "$VERSION" ] || fail "the package's version is \"$(field Version)\", not $VERSION"
[ -n "$(field Maintainer)" ] || fail "the package has no maintainer"
[ "$(field Homepage)" = "$HOMEPAGE" ] || fail "the package's homepage is \"$(field Homepage)\", not $HOMEPAGE"
[ "$(field Section)" = games ] || fail "the package's section is \"$(field Section)\""
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -ge 2 ] || fail "the description has no long part: $description"
depends=$(field Depends)
for lib in libc6 libsdl2 libpng; do
    [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib: Depends: $depends"
done
[[ "$(field Recommends)" == *mtools* ]] || fail "the package does not recommend mtools: $(field Recommends)"

dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort > "$TMP/contents.txt"
{
    printf '%s\n' usr/bin/pointchip usr/bin/pointchip-card usr/share/applications/pointchip.desktop \
        usr/share/mime/packages/pointchip.xml "usr/share/metainfo/$METAINFO" \
        usr/share/doc/pointchip/pointchip-card-catalogue-LICENSE.md \
        usr/share/pointchip/card/CHIP8/keys.ch8 usr/share/pointchip/card/CHIP8/lights.ch8 \
        usr/share/pointchip/card/CHIP8/mazehunt.ch8 usr/share/pointchip/card/SCHIP/scroll.ch8
    for size in 32 48 64 128 256; do echo "usr/share/icons/hicolor/${size}x${size}/apps/pointchip.png"; done
} | sort > "$TMP/expected.txt"
diff "$TMP/expected.txt" "$TMP/contents.txt" >"$TMP/diff.txt" ||
    fail "the package holds other files than it should (< missing, > not to be there):
$(cat "$TMP/diff.txt")"

# Installed into a root of its own, with a dpkg database of its own; its
# dependencies are this machine's, not that root's.
ROOT="$TMP/root"
mkdir -p "$ROOT/var/lib/dpkg/info" "$ROOT/var/lib/dpkg/updates" "$ROOT/var/lib/dpkg/triggers"
touch "$ROOT/var/lib/dpkg/status"
DPKG=(dpkg --root="$ROOT" --log=/dev/null --force-not-root --force-depends)
if ! "${DPKG[@]}" -i "$DEB" >"$TMP/dpkg.txt" 2>&1; then
    fail "dpkg could not install the package into a throwaway root: $(cat "$TMP/dpkg.txt")"
fi
[ "$(dpkg-query --root="$ROOT" -W -f='${Status}' pointchip)" = "install ok installed" ] ||
    fail "dpkg does not list pointchip as installed: $(cat "$TMP/dpkg.txt")"
check_installed_programs "$ROOT/usr" bin share

"${DPKG[@]}" -r pointchip >"$TMP/dpkg.txt" 2>&1 || fail "dpkg could not remove the package: $(cat "$TMP/dpkg.txt")"
left=$(find "$ROOT" -path "$ROOT/var/lib/dpkg" -prune -o -print | sed "s|^$ROOT||" | grep -v '^$' | grep -vx '/var/lib' | grep -vx '/var' || true)
[ -z "$left" ] || fail "removing the package left: $left"
status=$(dpkg-query --root="$ROOT" -W -f='${Status}' pointchip 2>/dev/null || true)
[ "$status" = "" ] || [[ "$status" == *not-installed ]] || fail "after removing it, dpkg lists pointchip as \"$status\""
echo "PASS: $(basename "$DEB") holds both programs, the demo card, the desktop entry, the MIME type, the icons and the metainfo, depends on what its binaries link; installed by dpkg into a throwaway root its program starts on the demo card, and removing it leaves nothing"
