#!/usr/bin/env bash
# cmake --install puts the binary, the card tool, the demo card, the desktop
# entry, its MIME type, icons and metainfo in their places under a prefix,
# and brings the desktop's MIME and application databases up to date there,
# so that program files are of pointchip's type and open with it at once;
# the installed binary finds its card, and plays a program file given to
# it; the installed card tool puts the demo card's programs on a card.
# The same in Debian's games layout (BINDIR games, DATADIR share/games),
# from the build games_layout_build.sh made in BUILD_DIR/games-layout.
#   install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$1
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
skipped=""
source "$(dirname "$0")/installed_programs.sh"

# check_install PREFIX BINDIR DATADIR: what is installed under PREFIX.
check_install() {
    local prefix=$1 bindir=$2 datadir=$3
    for f in "$bindir/pointchip" "$bindir/pointchip-card" share/applications/pointchip.desktop share/mime/packages/pointchip.xml \
             share/metainfo/io.github.pointchip.pointchip.metainfo.xml share/man/man6/pointchip.6.gz \
             share/man/man1/pointchip-card.1.gz share/doc/pointchip/copyright share/doc/pointchip/changelog.gz \
             "$datadir/pointchip/card/CHIP8/mazehunt.ch8" "$datadir/pointchip/card/SCHIP/scroll.ch8"; do
        [ -e "$prefix/$f" ] || fail "$f was not installed in $prefix"
    done
    for size in 32 48 64 128 256; do
        icon="$prefix/share/icons/hicolor/${size}x${size}/apps/pointchip.png"
        # The PNG signature, then the header's width and height.
        local hex
        hex=$(head -c 24 "$icon" 2>/dev/null | od -An -tx1 | tr -d ' \n')
        [ "${hex:0:16}" = 89504e470d0a1a0a ] || fail "no PNG icon $icon"
        [ $((16#${hex:32:8})) = "$size" ] && [ $((16#${hex:40:8})) = "$size" ] ||
            fail "$icon is not $size by $size"
    done
    check_installed_programs "$prefix" "$bindir" "$datadir"
}

PREFIX="$TMP/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
check_install "$PREFIX" bin share
entry="$PREFIX/share/applications/pointchip.desktop"
grep -qx 'Exec=pointchip %f' "$entry" || fail "the desktop entry does not open files"
grep -qx 'MimeType=application/x-chip8;' "$entry" || fail "the desktop entry has no MIME type"
grep -qx 'Icon=pointchip' "$entry" || fail "the desktop entry has no icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "the desktop entry is not valid"
fi

# The databases, right after installing: what the desktop asks.
if command -v xdg-mime >/dev/null && command -v update-mime-database >/dev/null &&
   command -v update-desktop-database >/dev/null; then
    printf '\x12\x00' > "$TMP/pong.ch8"
    printf '\x12\x00' > "$TMP/scroll.sc8"
    export XDG_DATA_DIRS="$PREFIX/share" XDG_DATA_HOME="$TMP/data-home" XDG_CONFIG_HOME="$TMP/config-home"
    for f in pong.ch8 scroll.sc8; do
        type=$(xdg-mime query filetype "$TMP/$f" 2>/dev/null)
        [ "$type" = application/x-chip8 ] || fail "$f is of the type \"$type\" right after installing"
    done
    app=$(xdg-mime query default application/x-chip8 2>/dev/null)
    [ "$app" = pointchip.desktop ] || fail "program files open with \"$app\" right after installing"
    unset XDG_DATA_DIRS XDG_DATA_HOME XDG_CONFIG_HOME
    # A staged install (DESTDIR) leaves the databases to the package.
    DESTDIR="$TMP/stage" cmake --install "$BUILD" --prefix /usr >/dev/null
    [ ! -e "$TMP/stage/usr/share/mime/globs2" ] || fail "a staged install updated the MIME database"
    [ ! -e "$TMP/stage/usr/share/applications/mimeinfo.cache" ] || fail "a staged install updated the desktop database"
else
    skipped="xdg-mime, update-mime-database or update-desktop-database is not installed (xdg-utils, shared-mime-info, desktop-file-utils): the file association is not checked"
fi

# Debian's games layout, from a build configured for it.
cmake --install "$BUILD/games-layout" --prefix "$TMP/games" >/dev/null
check_install "$TMP/games" games share/games

if [ -n "$skipped" ]; then
    echo "SKIP: $skipped"
    exit 77
fi
echo "PASS: installed with the card tool, its desktop entry, MIME type, icons and metainfo, program files of its type and opening with it at once; the installed binary lists its demo card and plays a program given to it, the card tool puts the demo card on a card, also in Debian's games layout"
