#!/usr/bin/env bash
# The Debian package CPack makes of the build in Debian's games layout
# (into a folder of the test's own, under /usr): its fields, dependencies
# worked out from the binaries and the card tool's programs recommended, and
# what it holds (both programs in /usr/games, the demo card, the desktop
# entry, its MIME type, the icons, the metainfo, the manual pages, the
# copyright file and the changelog, and none of the desktop's databases,
# which are the system's); lintian finds in it no error and no warning.
# Then it is installed with dpkg into a throwaway root, the installed
# program started there on its demo card, the card tool run, and it is
# removed, leaving nothing of it.
# A build in another layout makes none, saying how to configure one.
#   deb_test.sh GAMES_BUILD_DIR VERSION HOMEPAGE METAINFO CONTACT SOURCE_DIR OTHER_BUILD_DIR
set -euo pipefail
BUILD=$1
VERSION=$2
HOMEPAGE=$3
METAINFO=$4
CONTACT=$5
SOURCE=$6
OTHER=$7
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/installed_programs.sh"
for tool in cpack dpkg-deb dpkg dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed (Debian packages cmake, dpkg, dpkg-dev and lintian): the package is not made"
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

if cpack --config "$OTHER/CPackConfig.cmake" -B "$TMP/other" >"$TMP/cpack.txt" 2>&1; then
    fail "cpack made a package of a build that installs its programs in bin/"
fi
grep -q -- "-DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games" "$TMP/cpack.txt" ||
    fail "cpack of a build not in the games layout does not say how to configure one: $(cat "$TMP/cpack.txt")"
[ -z "$(find "$TMP/other" -name '*.deb' 2>/dev/null)" ] || fail "cpack of a build not in the games layout left a package"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = pointchip ] || fail "the package is named \"$(field Package)\""
[ "$(field Version)" = "$VERSION" ] || fail "the package's version is \"$(field Version)\", not $VERSION"
[ "$(field Maintainer)" = "$CONTACT" ] || fail "the package's maintainer is \"$(field Maintainer)\", not the project's contact $CONTACT"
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
    printf '%s\n' usr/games/pointchip usr/games/pointchip-card usr/share/applications/pointchip.desktop \
        usr/share/mime/packages/pointchip.xml "usr/share/metainfo/$METAINFO" \
        usr/share/doc/pointchip/pointchip-card-catalogue-LICENSE.md usr/share/doc/pointchip/copyright \
        usr/share/doc/pointchip/changelog.gz usr/share/man/man6/pointchip.6.gz usr/share/man/man1/pointchip-card.1.gz \
        usr/share/games/pointchip/card/CHIP8/keys.ch8 usr/share/games/pointchip/card/CHIP8/lights.ch8 \
        usr/share/games/pointchip/card/CHIP8/mazehunt.ch8 usr/share/games/pointchip/card/SCHIP/scroll.ch8
    for size in 32 48 64 128 256; do echo "usr/share/icons/hicolor/${size}x${size}/apps/pointchip.png"; done
} | sort > "$TMP/expected.txt"
diff "$TMP/expected.txt" "$TMP/contents.txt" >"$TMP/diff.txt" ||
    fail "the package holds other files than it should (< missing, > not to be there):
$(cat "$TMP/diff.txt")"

# The copyright file, in Debian's machine-readable format: the project, its
# font and the card tool's catalogue, each under the MIT licence, whose text
# is LICENSE's.
dpkg-deb --fsys-tarfile "$DEB" | tar -xO ./usr/share/doc/pointchip/copyright > "$TMP/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$TMP/copyright" ||
    fail "the copyright file is not in Debian's machine-readable format: $(head -3 "$TMP/copyright")"
for files in '*' 'platform/font/*' 'tools/card/catalogue/*'; do
    licence=$(awk -v files="Files: $files" '$0 == files { found = 1 } found && /^License:/ { print; exit }' "$TMP/copyright")
    [ "$licence" = "License: MIT" ] || fail "the copyright file gives \"Files: $files\" the licence \"$licence\""
done
sed -n '/^Permission is hereby granted/,$p' "$SOURCE/LICENSE" | sed 's/^$/./; s/^/ /' > "$TMP/licence-text"
# The stand-alone licence paragraph: "License: MIT" first in its paragraph.
awk 'text { print } prev == "" && $0 == "License: MIT" { text = 1 } { prev = $0 }' "$TMP/copyright" |
    diff "$TMP/licence-text" - >/dev/null ||
    fail "the copyright file's MIT licence is not LICENSE's text"

# Debian's checks of a package: an error or a warning fails; what it says
# besides (pedantic and informational tags) is shown for a reader.
lintian --fail-on error,warning --display-info --pedantic "$DEB" >"$TMP/lintian.txt" 2>&1 ||
    fail "lintian finds errors or warnings in the package:
$(cat "$TMP/lintian.txt")"
cat "$TMP/lintian.txt"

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
check_installed_programs "$ROOT/usr" games share/games
for program in pointchip pointchip-card; do
    [ "$("$ROOT/usr/games/$program" --version)" = "$program $VERSION" ] ||
        fail "the installed $program --version says \"$("$ROOT/usr/games/$program" --version)\", not \"$program $VERSION\""
done

"${DPKG[@]}" -r pointchip >"$TMP/dpkg.txt" 2>&1 || fail "dpkg could not remove the package: $(cat "$TMP/dpkg.txt")"
left=$(find "$ROOT" -path "$ROOT/var/lib/dpkg" -prune -o -print | sed "s|^$ROOT||" | grep -v '^$' | grep -vx '/var/lib' | grep -vx '/var' || true)
[ -z "$left" ] || fail "removing the package left: $left"
status=$(dpkg-query --root="$ROOT" -W -f='${Status}' pointchip 2>/dev/null || true)
[ "$status" = "" ] || [[ "$status" == *not-installed ]] || fail "after removing it, dpkg lists pointchip as \"$status\""
echo "PASS: $(basename "$DEB") holds both programs in /usr/games, the demo card, the desktop entry, the MIME type, the icons, the metainfo, the manual pages, the copyright file and the changelog, depends on what its binaries link, and lintian finds no error or warning; installed by dpkg into a throwaway root its programs say their version and start on the demo card, and removing it leaves nothing"
