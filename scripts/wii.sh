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

# The Homebrew Channel's package, with the demo card beside it. The
# version and the home are CMake's project's; the release date is the last
# commit's (or SOURCE_DATE_EPOCH's), so that the same commit makes the same
# package.
VERSION=$(sed -n 's/^project(pointchip VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
HOMEPAGE=$(sed -n 's/^ *HOMEPAGE_URL \([^ )]*\).*/\1/p' CMakeLists.txt)
if [ -z "$VERSION" ] || [ -z "$HOMEPAGE" ]; then
    echo "pointchip: CMakeLists.txt's project() gives no VERSION or HOMEPAGE_URL that scripts/wii.sh can read" >&2
    exit 1
fi
EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
PACKAGE=build-wii/package
APP=$PACKAGE/apps/pointchip
rm -rf build-wii/apps "$PACKAGE" build-wii/pointchip-wii.zip
mkdir -p "$APP"
cp build-wii/pointchip.dol "$APP/boot.dol"
cp platform/wii/icon.png "$APP/icon.png"
sed -e "s/@VERSION@/$VERSION/" -e "s/@DATE@/$(date -u -d "@$EPOCH" +%Y%m%d%H%M%S)/" \
    platform/wii/meta.xml > "$APP/meta.xml"

# The notices: pointchip's licence, then those of what boot.dol links
# (platform/wii/notices.txt), each licence as the SDK's own file gives it,
# then the CHIP-8 database's, of which the card tool's catalogue is made.
LICENSES=${POINTCHIP_SDK_LICENSES:-$DEVKITPRO/LICENSES}
RULE=$(printf '=%.0s' {1..72})
trim() {
    local s=$1
    s=${s#"${s%%[![:space:]]*}"}
    printf '%s' "${s%"${s##*[![:space:]]}"}"
}
notice() {  # notice NAME FILES: a notice's heading
    printf '\n\n%s\n%s\n%s\n%s\n\n' "$RULE" "$1" "$2" "$RULE"
}
write_notices() {
    printf 'pointchip %s for the Wii, %s\n\n' "$VERSION" "$HOMEPAGE"
    cat LICENSE
    printf '\nboot.dol is linked with the libraries below: their notices follow, each\n'
    printf "licence as the library's own licence file gives it.\n"
    local name licence files note
    while IFS='|' read -r name licence files note; do
        name=$(trim "$name")
        case "$name" in ''|'#'*) continue ;; esac
        licence=$(trim "$licence")
        files=$(trim "$files")
        note=$(trim "$note")
        notice "$name" "In boot.dol: ${files// /, }"
        [ -z "$note" ] || printf '%s\n\n' "$note" | fold -s -w 72 | sed 's/ *$//'
        if [ "$licence" != - ]; then
            if [ ! -f "$LICENSES/$licence" ]; then
                echo "pointchip: the SDK has no licence file $LICENSES/$licence, which the package must carry." >&2
                echo "  Set POINTCHIP_SDK_LICENSES to a folder holding the licence files platform/wii/notices.txt names." >&2
                return 1
            fi
            cat "$LICENSES/$licence"
        fi
    done < platform/wii/notices.txt
    notice "The CHIP-8 database" "pointchip-card's catalogue of programs, not in boot.dol, is made from it"
    cat tools/card/catalogue/LICENSE.md
}
write_notices > "$APP/LICENSE.txt"
cp -r build-wii/demo/card/CHIP8 build-wii/demo/card/SCHIP "$PACKAGE/"

# In name order: unzipping makes a card's entries in the archive's order,
# and the console lists a folder in the order its entries were made. Every
# entry of the same time, mode and no owner, whenever and by whom it is
# built.
find "$PACKAGE" -type d -exec chmod 755 {} + -o -type f -exec chmod 644 {} +
find "$PACKAGE" -exec touch -h -d "@$EPOCH" {} +
(cd "$PACKAGE" && find apps CHIP8 SCHIP | LC_ALL=C sort | TZ=UTC zip -q -X ../pointchip-wii.zip -@)
echo "built build-wii/pointchip.dol and build-wii/pointchip-wii.zip (version $VERSION)"
