#!/usr/bin/env bash
# Soak run: every program of ../shared/roms (where present) and of the demo
# card, each on a card of its own, runs headless in the sanitizer build
# (build-asan) for 20,000 frames, driven by a seeded pseudo-random remote
# script (scripts/soak_script.py) with menu trips, game switches, speed
# changes and the key-mapping screen. Every run must end with status 0, no
# sanitizer or leak report, and on the screen the script expects (so it
# stayed in step with the script to the end). Prints the frames run.
#
#   SOAK_FRAMES  frames per program (default 20000)
#   SOAK_JOBS    runs side by side (default: the processors)
#   SOAK_SEED    mixed into every script's seed (default 1)
#   SOAK_BUILD   the sanitizer build folder (default build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."

frames="${SOAK_FRAMES:-20000}"
jobs="${SOAK_JOBS:-$(nproc)}"
seed="${SOAK_SEED:-1}"
build="${SOAK_BUILD:-build-asan}"

# One run: soak.sh --one WORKDIR PROGRAM PARTNER. The card holds the program
# as its first CHIP-8 game, with a partner program and an empty game in
# SCHIP/ for the game switches.
if [ "${1:-}" = "--one" ]; then
    work="$2" program="$3" partner="$4"
    name="$(basename "$program")"
    dir="$(mktemp -d "$work/run.XXXXXX")"
    mkdir -p "$dir/card/CHIP8" "$dir/card/SCHIP"
    cp "$program" "$dir/card/CHIP8/$name"
    cp "$partner" "$dir/card/SCHIP/$(basename "$partner")"
    : > "$dir/card/SCHIP/zz-empty"
    python3 scripts/soak_script.py --seed "$seed:$name" --frames "$frames" \
        --expect "$dir/expected.txt" > "$dir/script.txt"
    start=$SECONDS
    status=0
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/linux/pointchip" --headless --card "$dir/card" --input "$dir/script.txt" \
        --frames "$frames" --text "$dir/text.txt" > "$dir/stdout.txt" 2> "$dir/stderr.txt" || status=$?
    why=""
    if [ "$status" -ne 0 ]; then
        why="status $status"
    elif [ -s "$dir/stderr.txt" ]; then
        why="it wrote to stderr"
    elif ! cmp -s "$dir/text.txt" "$dir/expected.txt"; then
        why="the screen at the end is not the one the script leads to"
    fi
    if [ -n "$why" ]; then
        echo "FAIL $name: $why (card, script and output kept in $dir)"
        head -n 40 "$dir/stderr.txt" | sed 's/^/    /'
        exit 1
    fi
    echo "ok $name $frames frames in $((SECONDS - start)) s"
    rm -rf "$dir"
    exit 0
fi

scripts/deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPOINTCHIP_SANITIZE=ON >/dev/null
fi
targets=(pointchip)
if grep -qw democard <<< "$(cmake --build "$build" --target help)"; then targets+=(democard); fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

programs=()
if [ -d ../shared/roms ]; then
    while IFS= read -r -d '' f; do programs+=("$f"); done < <(
        find ../shared/roms -type f \( -iname '*.ch8' -o -iname '*.sc8' -o -iname '*.c8' \) -print0 | sort -z)
else
    echo "soak: no ../shared/roms; the demo card only"
fi
for f in "$build"/card/CHIP8/* "$build"/card/SCHIP/*; do
    [ -f "$f" ] && programs+=("$f")
done
if [ ${#programs[@]} -eq 0 ]; then
    echo "soak: no programs found"
    exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/pointchip-soak.XXXXXX")"
n=${#programs[@]}
echo "soak: $n programs, $frames frames each, $jobs at a time"
start=$SECONDS
results="$work/results.txt"
for i in "${!programs[@]}"; do
    printf '%s\0%s\0' "${programs[$i]}" "${programs[$(((i + 1) % n))]}"
done | xargs -0 -n 2 -P "$jobs" bash scripts/soak.sh --one "$work" > "$results" 2>&1 || true
cat "$results"
ok="$(grep -c '^ok ' "$results" || true)"
total=$((ok * frames))
echo "soak: $ok of $n programs ran $frames frames each: $total frames in $((SECONDS - start)) s"
if [ "$ok" -ne "$n" ]; then
    echo "soak: FAILED"
    exit 1
fi
rm -rf "$work"
