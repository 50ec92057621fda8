#!/usr/bin/env bash
# cmake --install puts the binary, the demo card and the desktop entry in
# their places under a prefix, and the installed binary finds its card.
#   install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$1
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
for f in bin/pointchip share/applications/pointchip.desktop share/pointchip/card/CHIP8/mazehunt.ch8 \
         share/pointchip/card/SCHIP/scroll.ch8; do
    [ -e "$PREFIX/$f" ] || { echo "FAIL: $f was not installed"; exit 1; }
done
cd "$PREFIX"
bin/pointchip --headless --frames 2 --text menu.txt
grep -q "Load Game <- 'CHIP8/keys.ch8' ->" menu.txt || { echo "FAIL: the installed binary shows:"; cat menu.txt; exit 1; }
echo "PASS: installed, and the installed binary lists its demo card"
