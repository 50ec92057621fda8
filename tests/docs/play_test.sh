#!/usr/bin/env bash
# The README's main command as a new user runs it: scripts/play.sh installs
# what is missing (nothing, here), builds and starts pointchip on its demo
# card, whose first game the menu lists; and, started in a folder of the
# user's own, it takes the names given to it (the program, the card, the
# script, the outputs) from that folder, as pointchip does. The build folder
# is this test's own tree, already built: play.sh configures only a folder
# that is not configured yet, so it builds nothing here and changes nothing in
# the tree the tests run from.
#   play_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SOURCE=$1
BUILD=$2
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# play ARGS...: runs play.sh (PLAY_SCRIPT, or its full path) with ARGS and
# the build folder PLAY_BUILD (or BUILD_DIR), failing on a status but 0.
play() {
    POINTCHIP_BUILD=${PLAY_BUILD:-$BUILD} bash "${PLAY_SCRIPT:-$SOURCE/scripts/play.sh}" "$@" >"$TMP/out.txt" 2>&1 ||
        fail "scripts/play.sh $* ended with status $?: $(cat "$TMP/out.txt")"
}

mkdir "$TMP/empty"
cd "$TMP/empty"
play --headless --frames 5 --text "$TMP/menu.txt"
grep -qx " -> Load Game <- 'CHIP8/keys.ch8' -> *" "$TMP/menu.txt" ||
    fail "the menu lists no demo game: $(cat "$TMP/menu.txt")"
echo "PASS: scripts/play.sh starts on the demo card, its first game listed"

# A folder of the user's own: a program (1200, a jump to itself), a card
# holding it, a script that chooses the first game, and a folder for the
# outputs. play.sh is named by a relative path and so is the build folder.
mkdir -p "$TMP/home/games" "$TMP/home/my card/CHIP8" "$TMP/home/out"
printf '\x12\x00' >"$TMP/home/games/jump.ch8"
cp "$TMP/home/games/jump.ch8" "$TMP/home/my card/CHIP8/loop.ch8"
printf '1 A\n2 -\n' >"$TMP/home/run script.txt"
cd "$TMP/home"

play --headless --frames 5 --text out/menu.txt games/jump.ch8
grep -qx " -> Load Game <- 'CHIP8/jump.ch8' -> *" out/menu.txt ||
    fail "a program named from the folder started in is not the game: $(cat out/menu.txt)"

PLAY_SCRIPT=$(realpath --relative-to=. "$SOURCE")/scripts/play.sh PLAY_BUILD=$(realpath --relative-to=. "$BUILD") play \
    --headless --frames 4 --card "my card" --input "run script.txt" \
    --screenshot out/shot.png --trace out/trace.txt
[ "$(head -c 8 out/shot.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "no screenshot in the folder started in"
grep -q '^1 0200 1200 ' out/trace.txt ||
    fail "the card and script named from the folder started in did not run its game: $(head -3 out/trace.txt)"
echo "PASS: scripts/play.sh takes the program, card, script and outputs from the folder it was started in"
