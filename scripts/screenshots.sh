#!/usr/bin/env bash
# Makes the README's pictures with the headless runner on the demo card.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target pointchip democard
build/linux/pointchip --headless --input docs/game.script --frames 153 --screenshot docs/game.png
build/linux/pointchip --headless --input docs/menu.script --frames 14 --screenshot docs/menu.png
# The console's, in the emulator, where the console build and the emulator are
# at hand (scripts/wii.sh, scripts/deps.sh emulator): the SUPER-CHIP demo with
# the pointer on key 5.
if [ -f build-wii/pointchip.dol ] && command -v Xvfb >/dev/null && cmake --build build --target console_shot >/dev/null 2>&1; then
    build/tests/console/console_shot --setup ntsc-480p build/card docs/wii.png left a pointer:348,154 wait:2.6
fi
