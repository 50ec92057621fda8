#!/usr/bin/env bash
# A build of the programs alone in Debian's games layout (BINDIR games,
# DATADIR share/games), in BUILD_DIR/games-layout: the install test installs
# it, the Debian package's test packs it, as a release's package is made.
#   games_layout_build.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
GAMES="$1/games-layout"
cmake -S "$2" -B "$GAMES" -DCMAKE_BUILD_TYPE=Debug -DPOINTCHIP_TESTS=OFF -DPOINTCHIP_LTO=OFF \
      -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games >/dev/null
cmake --build "$GAMES" -j4 >/dev/null
echo "PASS: built in Debian's games layout in $GAMES"
