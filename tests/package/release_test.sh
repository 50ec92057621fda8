#!/usr/bin/env bash
# scripts/release.sh makes the same bytes of the same commit in two clones
# at different paths, at different times, with their files of different
# times and in different time zones and locales: each artefact is there,
# SHA256SUMS holds their sums, and the two releases are the same file for
# file. It releases the last commit of SOURCE_DIR (as release.sh does), not
# what is not committed.
#   release_test.sh SOURCE_DIR
set -euo pipefail
SOURCE=$1
fail() { echo "FAIL: $*"; exit 1; }
git -C "$SOURCE" rev-parse --git-dir >/dev/null 2>&1 || {
    echo "SKIP: $SOURCE is not a git clone: a release is made from one"
    exit 77
}
# The console SDK the clones build with: the one scripts/wii.sh uses in the
# source's clone, unpacked.
if [ -z "${DEVKITPRO:-}" ] || [ -z "${DEVKITPPC:-}" ]; then
    cache="${XDG_CACHE_HOME:-$HOME/.cache}/pointchip/wii-sdk"
    if [ ! -d "$cache" ]; then
        echo "SKIP: no console SDK unpacked in $cache (scripts/wii.sh unpacks it): a release needs the console's package"
        exit 77
    fi
    export DEVKITPRO="$cache" DEVKITPPC="$cache/devkitPPC"
fi
if [ -n "$(git -C "$SOURCE" status --porcelain --untracked-files=normal)" ]; then
    echo "note: $SOURCE has changes not committed; this releases its last commit without them"
fi
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# release NAME CLONE ENV...: the clone at CLONE released into TMP/NAME,
# with the environment given.
release() {
    local name=$1 clone=$2
    shift 2
    env "$@" "$clone/scripts/release.sh" "$TMP/$name" >"$TMP/$name.log" 2>&1 ||
        fail "release.sh in $clone ended with status $?: $(tail -20 "$TMP/$name.log")"
}
git clone -q --no-hardlinks "$SOURCE" "$TMP/a/pointchip"
release first "$TMP/a/pointchip" TZ=UTC LC_ALL=C.UTF-8
# The second elsewhere, later, its files of a time long before, in a time
# zone on the other side of the date line.
clone="$TMP/another-place/deeper/pointchip-release"
git clone -q --no-hardlinks "$SOURCE" "$clone"
find "$clone" -path "$clone/.git" -prune -o -exec touch -h -d '2001-02-03 04:05:06' {} +
release second "$clone" TZ=Pacific/Kiritimati LC_ALL=C

version=$(sed -n 's/^project(pointchip VERSION \([0-9.]*\).*/\1/p' "$clone/CMakeLists.txt")
artefacts=(pointchip-wii.zip "pointchip_${version}_$(dpkg --print-architecture).deb" "pointchip-$version.tar.gz")
for f in "${artefacts[@]}" SHA256SUMS; do
    [ -f "$TMP/first/$f" ] || fail "the release holds no $f: $(ls "$TMP/first")"
done
(cd "$TMP/first" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS is not of the artefacts: $(cat "$TMP/first/SHA256SUMS")"
[ "$(awk '{print $2}' "$TMP/first/SHA256SUMS")" = "$(printf '%s\n' "${artefacts[@]}")" ] ||
    fail "SHA256SUMS holds other files than the three artefacts: $(cat "$TMP/first/SHA256SUMS")"

# What differs, where something does: the members whose listing (names,
# modes, owners, sizes, times to the second) differs.
listing() {
    case "$1" in
    *.zip) unzip -Z -l -T "$1" | tail -n +2 ;;
    *.deb) dpkg-deb -I "$1" | tail -n +2; dpkg-deb --fsys-tarfile "$1" | tar --full-time -tv ;;
    *.tar.gz) tar --full-time -tvzf "$1" ;;
    esac
}
for f in "${artefacts[@]}" SHA256SUMS; do
    if ! cmp -s "$TMP/first/$f" "$TMP/second/$f"; then
        fail "$f differs between the two releases: $(cmp "$TMP/first/$f" "$TMP/second/$f")
$(diff <(listing "$TMP/first/$f" 2>&1) <(listing "$TMP/second/$f" 2>&1) | head -40)"
    fi
done
echo "PASS: two clones at different paths and times, in different time zones, release the same bytes: $(tr '\n' ' ' < "$TMP/first/SHA256SUMS")"
