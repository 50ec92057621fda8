#!/usr/bin/env bash
# Installs what is missing, builds pointchip and starts it on its demo card.
# Extra arguments go to pointchip (e.g. --card DIR, --scale 2).
#   POINTCHIP_BUILD  the build folder (default build); one not configured yet
#                    is configured for a release build, one that is keeps its
#                    configuration
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build="${POINTCHIP_BUILD:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target pointchip democard
exec "$build/linux/pointchip" "$@"
