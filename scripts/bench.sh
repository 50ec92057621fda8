#!/usr/bin/env bash
# The performance figures, in one command:
#   scripts/bench.sh [benchmark options]
# Installs what is missing (scripts/deps.sh), builds a Release build (with
# link-time optimisation, where the compiler has it) with the benchmarks in
# build-bench and runs them: the instruction step, the game pass in both
# resolutions and presented frames in high resolution, all headless, and the
# yardstick, one plain fill of a 640x480 frame of 32-bit pixels; each figure
# also as a ratio to the yardstick, the presented frames at speed 5 against
# their budget.
# Then, where Xvfb is installed, the share of one core the window backend
# takes over 10 seconds of a high-resolution game at speed 5, measured with
# /usr/bin/time, for a still picture and for one that changes all over in
# every frame (SKIP_WINDOW=1 leaves this out). BUILD_JOBS=N builds with N
# jobs (all cores by default).
# Extra arguments go to the benchmark program, e.g. --benchmark_filter=Pass.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPOINTCHIP_BENCH=ON -DPOINTCHIP_TESTS=OFF >/dev/null
cmake --build build-bench -j"${BUILD_JOBS:-$jobs}" --target pcbench pointchip >/dev/null
echo "cores (nproc): $jobs"
echo
build-bench/bench/pcbench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"

[ "${SKIP_WINDOW:-0}" = 1 ] && exit 0
if ! command -v Xvfb >/dev/null || [ ! -x /usr/bin/time ]; then
    echo
    echo "window: Xvfb or /usr/bin/time is missing, not measured"
    exit 0
fi

TMP=$(mktemp -d)
XVFB=""
cleanup() {
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$TMP"
}
trap cleanup EXIT

# Two cards of one high-resolution program each. Still: 00FF, then a jump to
# itself. All over: 00FF, the display tiled with 16x16 sprites, then a loop
# of twenty instructions: a scroll right, a 16x16 sprite drawn over the
# middle, a scroll left and the sprite again, five apart. So every frame at
# speed 5 differs from the frame before it and, moved as a whole, from the
# one before that (the picture its frame buffer held).
mkdir -p "$TMP/still/CHIP8" "$TMP/still/SCHIP" "$TMP/moving/CHIP8" "$TMP/moving/SCHIP"
printf '\x00\xFF\x12\x02' > "$TMP/still/CHIP8/still"
printf '\x00\xFF\x60\x00\x61\x00\xA0\x00\xD0\x10\x70\x10\x30\x80\x12\x08\x60\x00\x71\x10\x31\x40\x12\x08'\
'\x00\xFB\x61\x10\x60\x20\x62\x00\x62\x00\xD0\x10\x62\x00\x62\x00\x62\x00\x62\x00'\
'\x00\xFC\x62\x00\x62\x00\x62\x00\x62\x00\xD0\x10\x62\x00\x62\x00\x62\x00\x12\x18' > "$TMP/moving/CHIP8/moving"
# The main menu: speed up to 5, then Load Game; the pointer on the keypad.
cat > "$TMP/script" <<'EOF'
2 DOWN 512 342
3 -
4 RIGHT
5 -
6 RIGHT
7 -
8 RIGHT
9 -
10 RIGHT
11 -
12 UP
13 -
14 A
15 -
EOF

for n in $(seq 150 199); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$TMP/xvfb.log" 2>&1 &
    XVFB=$!
    for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if [ -S "/tmp/.X11-unix/X$n" ]; then
        export DISPLAY=":$n"
        break
    fi
    kill "$XVFB" 2>/dev/null
    XVFB=""
done
if [ -z "$XVFB" ]; then
    echo "window: Xvfb did not start, not measured"
    exit 1
fi

echo
echo "Window backend under Xvfb, 1280x960 window (scale 2), speed 5, high resolution,"
echo "600 game frames (10 s at 60 Hz) after 15 menu frames:"
for picture in still moving; do
    if ! /usr/bin/time -f "%U %S %e" -o "$TMP/time" build-bench/linux/pointchip --card "$TMP/$picture" \
        --input "$TMP/script" --scale 2 --frames 615 >"$TMP/out" 2>&1; then
        echo "  $picture picture: the run failed: $(cat "$TMP/out")"
        exit 1
    fi
    read -r user system elapsed < <(tail -1 "$TMP/time")
    awk -v p="$picture" -v u="$user" -v s="$system" -v e="$elapsed" 'BEGIN {
        printf "  %-7s picture: %5.1f %% of one core (user %.2f s + system %.2f s over %.2f s)   goal <= 10 %%: %s\n",
               p, 100 * (u + s) / e, u, s, e, (100 * (u + s) / e <= 10 ? "met" : "MISSED") }'
done
