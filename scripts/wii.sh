#!/usr/bin/env bash
# Builds the console program and its Homebrew Channel package:
#   build-wii/pointchip.elf, build-wii/pointchip.dol,
#   build-wii/package/: apps/pointchip/ (boot.dol, meta.xml, icon.png) and
#   the demo card's CHIP8/ and SCHIP/ (assembled by the project's assembler,
#   built with the host's compiler in build-wii/demo), and
#   build-wii/pointchip-wii.zip of them, to unzip onto the SD card's root.
# With DEVKITPRO and DEVKITPPC set, it builds with that devkitPro
# installation; otherwise it unpacks the SDK beside the project
# (../shared/wii-sdk/wii-sdk.tar.xz) once into a cache folder, and installs
# the Debian packages that SDK drives. Exit status 3: no SDK to be had.
#   scripts/wii.sh measure   also builds build-wii/measure/pointchip.dol, which
#                            measures the processor time of the game's frames
#                            (for console_headroom); a player's build does not.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

if [ -n "${DEVKITPRO:-}" ] && [ -n "${DEVKITPPC:-}" ]; then
    echo "console SDK: $DEVKITPRO"
    scripts/deps.sh console
else
    ARCHIVE="$ROOT/../shared/wii-sdk/wii-sdk.tar.xz"
    CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/pointchip"
    if [ ! -f "$ARCHIVE" ] && [ ! -d "$CACHE/wii-sdk" ]; then
        echo "pointchip: no console SDK to build with." >&2
        echo "  Install devkitPro (wii-dev and GRRLIB 4.5.1) and set DEVKITPRO and DEVKITPPC," >&2
        echo "  or put the bundled SDK at $ARCHIVE." >&2
        exit 3
    fi
    scripts/deps.sh console
    # Unpacked once; again only when the archive changes.
    if [ -f "$ARCHIVE" ]; then
        stamp=$(stat -c '%s %Y' "$ARCHIVE")
        if [ "$(cat "$CACHE/wii-sdk/.archive" 2>/dev/null)" != "$stamp" ]; then
            echo "unpacking the console SDK into $CACHE"
            mkdir -p "$CACHE"
            rm -rf "$CACHE/wii-sdk" "$CACHE/unpacking"
            mkdir "$CACHE/unpacking"
            tar -xJf "$ARCHIVE" -C "$CACHE/unpacking"
            echo "$stamp" > "$CACHE/unpacking/wii-sdk/.archive"
            mv "$CACHE/unpacking/wii-sdk" "$CACHE/wii-sdk"
            rmdir "$CACHE/unpacking"
        fi
    fi
    export DEVKITPRO="$CACHE/wii-sdk" DEVKITPPC="$CACHE/wii-sdk/devkitPPC"
fi
export PATH="$DEVKITPRO/tools/bin:$DEVKITPPC/bin:$PATH"

make -C platform/wii -j"$(nproc)"
if [ "${1:-}" = measure ]; then
    make -C platform/wii -j"$(nproc)" MEASURE=1
fi

# The demo card, built with the host's compiler.
cmake -S demo -B build-wii/demo >/dev/null
cmake --build build-wii/demo -j"$(nproc)" >/dev/null

# The Homebrew Channel's package, with the demo card beside it.
VERSION=$(sed -n 's/^project(pointchip VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
PACKAGE=build-wii/package
APP=$PACKAGE/apps/pointchip
rm -rf build-wii/apps "$PACKAGE" build-wii/pointchip-wii.zip
mkdir -p "$APP"
cp build-wii/pointchip.dol "$APP/boot.dol"
cp platform/wii/icon.png "$APP/icon.png"
sed -e "s/@VERSION@/$VERSION/" -e "s/@DATE@/$(git log -1 --format=%cd --date=format:%Y%m%d%H%M%S 2>/dev/null || date -u +%Y%m%d%H%M%S)/" \
    platform/wii/meta.xml > "$APP/meta.xml"
cp -r build-wii/demo/card/CHIP8 build-wii/demo/card/SCHIP "$PACKAGE/"
# In name order: unzipping makes a card's entries in the archive's order,
# and the console lists a folder in the order its entries were made.
(cd "$PACKAGE" && find apps CHIP8 SCHIP | LC_ALL=C sort | zip -q -X ../pointchip-wii.zip -@)
echo "built build-wii/pointchip.dol and build-wii/pointchip-wii.zip (version $VERSION)"
