# Sourced by the tests of an install: check_installed_programs PREFIX BINDIR
# DATADIR checks the programs installed under PREFIX. The installed binary,
# started from another folder with no --card, lists the installed demo card
# and plays a program file given to it; the installed card tool puts the
# demo card's programs on a card. Uses the caller's TMP folder and fail.
check_installed_programs() {
    local prefix=$1 bindir=$2 datadir=$3
    local card="$prefix/$datadir/pointchip/card"
    (cd "$TMP" && "$prefix/$bindir/pointchip" --headless --frames 2 --text "$TMP/menu.txt") ||
        fail "the binary installed in $bindir ended with status $?"
    grep -q "Load Game <- 'CHIP8/keys.ch8' ->" "$TMP/menu.txt" ||
        fail "the binary installed in $bindir shows: $(cat "$TMP/menu.txt")"
    "$prefix/$bindir/pointchip" --headless --frames 2 --text "$TMP/menu.txt" "$card/CHIP8/lights.ch8" ||
        fail "the binary installed in $bindir given a program ended with status $?"
    grep -q "Load Game <- 'CHIP8/lights.ch8' ->" "$TMP/menu.txt" ||
        fail "the binary installed in $bindir given a program shows: $(cat "$TMP/menu.txt")"
    "$prefix/$bindir/pointchip-card" --help | grep -q '^usage: pointchip-card' || fail "the card tool has no --help"
    local sd="$TMP/sd-$bindir"
    mkdir "$sd"
    "$prefix/$bindir/pointchip-card" "$sd" "$card" >"$TMP/tool.txt" 2>&1 ||
        fail "the card tool installed in $bindir says: $(cat "$TMP/tool.txt")"
    for f in CHIP8/keys.ch8 CHIP8/lights.ch8 CHIP8/mazehunt.ch8 SCHIP/scroll.ch8; do
        cmp -s "$sd/$f" "$card/$f" ||
            fail "the card tool installed in $bindir did not put $f on the card: $(cat "$TMP/tool.txt")"
    done
}
