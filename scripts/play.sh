#!/usr/bin/env bash
# Installs what is missing, builds pointchip and starts it on its demo card.
# Extra arguments go to pointchip (e.g. --card DIR, --scale 2).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target pointchip democard
exec build/host/pointchip "$@"
