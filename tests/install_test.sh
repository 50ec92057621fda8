#!/usr/bin/env bash
# cmake --install puts the binary, the card tool, the demo card, the desktop
# entry, its MIME type and icons in their places under a prefix; the
# installed binary finds its card, and plays a program file given to it; the
# installed card tool puts the demo card's programs on a card.
#   install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$1
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }
for f in bin/pointchip bin/pointchip-card share/applications/pointchip.desktop share/mime/packages/pointchip.xml \
         share/pointchip/card/CHIP8/mazehunt.ch8 share/pointchip/card/SCHIP/scroll.ch8; do
    [ -e "$PREFIX/$f" ] || fail "$f was not installed"
done
for size in 32 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/pointchip.png"
    [ "$(head -c 8 "$icon" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "no PNG icon $icon"
done
entry="$PREFIX/share/applications/pointchip.desktop"
grep -qx 'Exec=pointchip %f' "$entry" || fail "the desktop entry does not open files"
grep -qx 'MimeType=application/x-chip8;' "$entry" || fail "the desktop entry has no MIME type"
grep -qx 'Icon=pointchip' "$entry" || fail "the desktop entry has no icon"
if command -v update-mime-database >/dev/null; then
    update-mime-database "$PREFIX/share/mime"
    grep -q '^50:application/x-chip8:\*\.ch8$' "$PREFIX/share/mime/globs2" || fail ".ch8 files are not of the MIME type"
fi
cd "$PREFIX"
bin/pointchip --headless --frames 2 --text menu.txt
grep -q "Load Game <- 'CHIP8/keys.ch8' ->" menu.txt || fail "the installed binary shows: $(cat menu.txt)"
bin/pointchip --headless --frames 2 --text menu.txt share/pointchip/card/CHIP8/lights.ch8
grep -q "Load Game <- 'CHIP8/lights.ch8' ->" menu.txt || fail "the installed binary given a program shows: $(cat menu.txt)"
bin/pointchip-card --help | grep -q '^usage: pointchip-card' || fail "the card tool has no --help"
mkdir sd
bin/pointchip-card sd share/pointchip/card >tool.txt || fail "the card tool says: $(cat tool.txt)"
for f in CHIP8/keys.ch8 CHIP8/lights.ch8 CHIP8/mazehunt.ch8 SCHIP/scroll.ch8; do
    cmp -s "sd/$f" "share/pointchip/card/$f" || fail "the card tool did not put $f on the card: $(cat tool.txt)"
done
echo "PASS: installed with the card tool, its desktop entry, MIME type and icons; the installed binary lists its demo card and plays a program given to it; the card tool puts the demo card on a card"
