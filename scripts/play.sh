#!/usr/bin/env bash
# Installs what is missing, builds pointchip and starts it on its demo card.
# Extra arguments go to pointchip (e.g. --card DIR, --scale 2), and the names
# in them are taken from the folder play.sh was started in, as pointchip
# itself takes them: only the build runs in the checkout.
#   POINTCHIP_BUILD  the build folder (default: build in the checkout; a
#                    relative name is from the folder started in); one not
#                    configured yet is configured for a release build, one
#                    that is keeps its configuration
set -euo pipefail
root=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd)
build="${POINTCHIP_BUILD:-$root/build}"
"$root/scripts/deps.sh"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target pointchip democard
exec "$build/linux/pointchip" "$@"
