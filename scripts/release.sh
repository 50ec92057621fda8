#!/usr/bin/env bash
# Makes every artefact a release publishes, from the last commit of this
# clone, into DIR:
#   pointchip-wii.zip            the console's package (scripts/wii.sh)
#   pointchip_VERSION_ARCH.deb   the Debian package, of a Release build in
#                                Debian's games layout
#   pointchip-VERSION.tar.gz     the source: the commit's files
#   SHA256SUMS                   the SHA-256 sums of the three
# The same commit makes the same bytes, in any clone at any path at any time:
# every time in them is the last commit's (SOURCE_DATE_EPOCH), archives hold
# their members in name order with fixed modes and owners, and nothing built
# holds a path of the clone. The artefacts are built in build-release/ and
# build-wii/, checked (the package with lintian), and moved into DIR only at
# the end, SHA256SUMS last: a release cut short before leaves DIR as it was.
#   scripts/release.sh DIR
set -euo pipefail
die() {
    echo "release: $*" >&2
    exit 1
}
[ $# -eq 1 ] && [ -n "$1" ] || {
    echo "usage: scripts/release.sh DIR" >&2
    exit 2
}
mkdir -p "$1" || die "cannot make the folder \"$1\""
DIR=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
ROOT=$(pwd)

GIT_DIR=$(git rev-parse --absolute-git-dir 2>/dev/null) ||
    die "$ROOT is not a git clone: a release is made from a clone of the project"
changes=$(git status --porcelain --untracked-files=normal)
[ -z "$changes" ] || die "the clone has changes not committed, which the release would not be of:
$changes"
# One release at a time in a clone: both would build in the same folders.
exec 9>"$GIT_DIR/pointchip-release.lock"
flock -n 9 || die "another release is being made in this clone"

export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export TZ=UTC LC_ALL=C
umask 022
VERSION=$(sed -n 's/^project(pointchip VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$VERSION" ] || die "CMakeLists.txt's project() gives no VERSION that this script can read"
if grep -q '^set(POINTCHIP_CONTACT .*@example\.org' CMakeLists.txt; then
    echo "release: the project's contact is still the placeholder at example.org: set POINTCHIP_CONTACT in" \
         "CMakeLists.txt to the maintainers' before publishing" >&2
fi
scripts/deps.sh

# The console's package.
status=0
scripts/wii.sh || status=$?
[ "$status" -ne 3 ] || die "no console SDK: a release needs the console's package (see scripts/wii.sh)"
[ "$status" -eq 0 ] || exit "$status"

# The Debian package, from a build of its own: no path of the clone in the
# programs, and Debian's hardening.
BUILD=build-release
rm -rf "$BUILD"
FLAGS="-ffile-prefix-map=$ROOT/= -D_FORTIFY_SOURCE=2 -fstack-protector-strong"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPOINTCHIP_TESTS=OFF \
      -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games \
      -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
cpack --config "$BUILD/CPackConfig.cmake" -B "$BUILD/package" >/dev/null
DEB=$(find "$BUILD/package" -maxdepth 1 -name "pointchip_${VERSION}_*.deb")
[ -n "$DEB" ] || die "cpack made no pointchip_${VERSION}_*.deb in $BUILD/package"
lintian --fail-on error,warning "$DEB" || die "lintian finds errors or warnings in $DEB"

# Everything into a folder beside DIR's files, then moved into place.
STAGE=$(mktemp -d "$DIR/.release.XXXXXX")
trap 'rm -rf "$STAGE"' EXIT
cp build-wii/pointchip-wii.zip "$DEB" "$STAGE/"
git archive --format=tar --prefix="pointchip-$VERSION/" HEAD | gzip -9 -n > "$STAGE/pointchip-$VERSION.tar.gz"
files=(pointchip-wii.zip "$(basename "$DEB")" "pointchip-$VERSION.tar.gz")
(cd "$STAGE" && sha256sum "${files[@]}" > SHA256SUMS)
for f in "${files[@]}" SHA256SUMS; do
    mv -f "$STAGE/$f" "$DIR/$f"
done
echo "released pointchip $VERSION into $DIR:"
cat "$DIR/SHA256SUMS"
