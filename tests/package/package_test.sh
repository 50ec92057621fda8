#!/usr/bin/env bash
# The console's package: pointchip-wii.zip holds the Homebrew Channel's
# apps/pointchip/ and the demo card's CHIP8/ and SCHIP/, every entry in
# name order (unzipped onto a card, a folder's entries are made in the
# archive's order, which is the order the console lists them), and the
# card's programs are those of the host build's demo card.
#   package_test.sh ZIP CARD
set -euo pipefail
ZIP=$1
CARD=$2
if [ ! -f "$ZIP" ]; then
    echo "SKIP: no console package at $ZIP (scripts/wii.sh builds it)"
    exit 77
fi
fail() { echo "FAIL: $*"; exit 1; }
command -v unzip >/dev/null || fail "unzip is missing (Debian package unzip)"

entries=$(unzip -Z1 "$ZIP")
expected=$(cd "$CARD" && { printf '%s\n' apps/ apps/pointchip/ apps/pointchip/LICENSE.txt apps/pointchip/boot.dol apps/pointchip/icon.png \
                             apps/pointchip/meta.xml; find CHIP8 SCHIP -type d -printf '%p/\n'; find CHIP8 SCHIP -type f; } |
           LC_ALL=C sort)
[ "$entries" = "$expected" ] || fail "the package holds, in this order:
$entries
and should hold:
$expected"

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
unzip -q "$ZIP" -d "$TMP"
diff -r "$CARD/CHIP8" "$TMP/CHIP8" >/dev/null && diff -r "$CARD/SCHIP" "$TMP/SCHIP" >/dev/null ||
    fail "the package's programs are not the build's demo card: scripts/wii.sh packs them again"
grep -q '<name>pointchip</name>' "$TMP/apps/pointchip/meta.xml" || fail "meta.xml does not name pointchip"
echo "PASS: the package holds apps/pointchip/ and the demo card's CHIP8/ and SCHIP/, in name order"
