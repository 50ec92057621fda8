#!/usr/bin/env bash
# Installs what is missing, builds pointchip and runs every test with ctest
# (the release's test among them), then again built with the address and
# undefined-behaviour sanitizers. The console program is built first
# (scripts/wii.sh) and its tests run in the console emulator; where no
# console SDK can be had they skip, saying why.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"

status=0
scripts/wii.sh || status=$?
if [ "$status" -eq 0 ]; then
    scripts/deps.sh emulator
elif [ "$status" -ne 3 ]; then
    exit "$status"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

# The console tests run the same console program whatever the host build,
# and the release's test builds the release on its own: once is enough.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPOINTCHIP_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -j"$jobs" --output-on-failure -LE 'console|release'
