#!/usr/bin/env bash
# Makes the README's pictures with the headless runner on the demo card.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target pointchip democard
build/host/pointchip --headless --input docs/game.script --frames 153 --screenshot docs/game.png
build/host/pointchip --headless --input docs/menu.script --frames 14 --screenshot docs/menu.png
