#!/usr/bin/env bash
# The README's main command as a new user runs it from the checkout:
# scripts/play.sh installs what is missing (nothing, here), builds and starts
# pointchip on its demo card, whose first game the menu lists. The build
# folder is this test's own tree, already built: play.sh configures only a
# folder that is not configured yet, so it builds nothing here and changes
# nothing in the tree the tests run from.
#   play_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SOURCE=$1
BUILD=$2
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$TMP"
POINTCHIP_BUILD="$BUILD" bash "$SOURCE/scripts/play.sh" --headless --frames 5 --text "$TMP/menu.txt" \
    >"$TMP/out.txt" 2>&1 || fail "scripts/play.sh ended with status $?: $(cat "$TMP/out.txt")"
grep -qx " -> Load Game <- 'CHIP8/keys.ch8' -> *" "$TMP/menu.txt" ||
    fail "the menu lists no demo game: $(cat "$TMP/menu.txt")"
echo "PASS: scripts/play.sh starts on the demo card, its first game listed"
