#!/usr/bin/env bash
# Builds the fuzz target of the game pass with clang (build-fuzz), runs every
# input kept in fuzz/regressions, then fuzzes for a bounded time and fails on
# any finding. Prints the number of executions.
#
#   FUZZ_SECONDS  how long to fuzz (default 90)
#   FUZZ_JOBS     fuzzing processes side by side (default: the processors, at most 8)
#   FUZZ_BUILD    the build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

seconds="${FUZZ_SECONDS:-90}"
build="${FUZZ_BUILD:-build-fuzz}"
cpus="$(nproc)"
jobs="${FUZZ_JOBS:-$((cpus < 8 ? cpus : 8))}"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPOINTCHIP_FUZZ=ON -DPOINTCHIP_TESTS=OFF >/dev/null
targets=(pass_fuzzer)
if grep -qw democard <<< "$(cmake --build "$build" --target help)"; then targets+=(democard); fi
cmake --build "$build" -j"$cpus" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

echo "fuzz: the inputs of fuzz/regressions"
ctest --test-dir "$build/fuzz" --output-on-failure

fuzzer="$build/fuzz/pass_fuzzer"
work="$build/fuzz"
corpus="$work/corpus"        # what the fuzzer found, kept between runs
seeds="$work/seeds"          # the test programs, written at configure time
cardSeeds="$work/seeds-card" # the demo card's programs
findings="$work/findings"
logs="$work/logs"
mkdir -p "$corpus" "$cardSeeds" "$findings"
rm -rf "$logs" "$findings"/*
mkdir -p "$logs"

# The demo card's programs behind the same header as the seeds (see
# fuzz/pass_fuzzer.cpp for the layout of an input).
rm -f "$cardSeeds"/*
for program in "$build"/card/CHIP8/* "$build"/card/SCHIP/*; do
    [ -f "$program" ] || continue
    { printf 'A2468seedA'; cat "$program"; } > "$cardSeeds/$(basename "$program")"
done

echo "fuzz: $jobs processes for $seconds s"
pids=()
for i in $(seq 1 "$jobs"); do
    "$fuzzer" -max_total_time="$seconds" -timeout=30 -max_len=3600 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "$seeds" "$cardSeeds" > "$logs/fuzz-$i.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        failed=1
        echo "fuzz: process $((i + 1)) failed; the end of its log:"
        tail -n 40 "$logs/fuzz-$((i + 1)).log"
    fi
done

executions=0
for log in "$logs"/fuzz-*.log; do
    n="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    executions=$((executions + ${n:-0}))
done
found="$(find "$findings" -type f | wc -l)"
echo "fuzz: $executions executions in $jobs processes of $seconds s; corpus $(ls "$corpus" | wc -l) inputs; $found findings"
if [ "$failed" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "fuzz: FAILED. Findings in $findings:"
    ls -l "$findings"
    echo "fuzz: keep each one in fuzz/regressions (it is run as a test) and fix the fault."
    exit 1
fi
