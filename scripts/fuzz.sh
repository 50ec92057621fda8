#!/usr/bin/env bash
# Builds every fuzz target with clang (build-fuzz), runs each one's seed
# corpus and the inputs kept in fuzz/regressions, then fuzzes every target in
# turn, the time shared between them, and fails on any finding. Prints the
# executions, the corpus and the coverage (libFuzzer's cov: and ft:) of each
# target.
#
# The targets are the files fuzz/NAME_fuzzer.cpp. What each grows is kept
# outside the build folder, in FUZZ_CORPUS/NAME, and fuzzed again the next
# time; the seeds in fuzz/corpus/NAME (and, in the build folder, the test
# programs where they are present) are read, never written.
#
#   FUZZ_SECONDS  how long to fuzz, shared between the targets (default 90)
#   FUZZ_JOBS     fuzzing processes side by side (default: the processors, at most 8)
#   FUZZ_TARGETS  the targets to fuzz, by name (default: all)
#   FUZZ_CORPUS   where the grown corpora are kept (default ~/.cache/pointchip/fuzz)
#   FUZZ_BUILD    the build folder (default build-fuzz)
#   FUZZ_EXTRA_SEEDS  0: the repository's seeds alone, not the test programs,
#                 so that what grows may be merged into fuzz/corpus (see
#                 fuzz/corpus/README.md); default 1
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

seconds="${FUZZ_SECONDS:-90}"
build="$(realpath -m "${FUZZ_BUILD:-build-fuzz}")"
cpus="$(nproc)"
jobs="${FUZZ_JOBS:-$((cpus < 8 ? cpus : 8))}"
kept="$(realpath -m "${FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/pointchip/fuzz}")"

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<< "$FUZZ_TARGETS"
else
    for source in fuzz/*_fuzzer.cpp; do
        name="$(basename "$source" _fuzzer.cpp)"
        targets+=("$name")
    done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in fuzz/" >&2; exit 2; }
share=$((seconds / ${#targets[@]}))
[ "$share" -ge 1 ] || share=1

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPOINTCHIP_FUZZ=ON -DPOINTCHIP_TESTS=OFF >/dev/null
builds=()
for name in "${targets[@]}"; do builds+=("${name}_fuzzer"); done
cmake --build "$build" -j"$cpus" --target "${builds[@]}"

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

echo "fuzz: the seed corpora and the inputs of fuzz/regressions"
only="$(IFS='|'; echo "${targets[*]}")"
ctest --test-dir "$build/fuzz" --output-on-failure -R "^($only)_regressions\$"

work="$build/fuzz"
findings="$work/findings"
logs="$work/logs"
rm -rf "$logs" "$findings"
mkdir -p "$logs" "$findings"

echo "fuzz: ${#targets[@]} targets, $share s each on $jobs processes; grown corpora in $kept"
failed=0
report=()
for name in "${targets[@]}"; do
    fuzzer="$work/${name}_fuzzer"
    corpus="$kept/$name"
    mkdir -p "$corpus" "$findings/$name"
    dirs=("$corpus")
    seeds=("fuzz/corpus/$name")
    [ "${FUZZ_EXTRA_SEEDS:-1}" = 0 ] || seeds+=("$work/seeds/$name")
    for seed in "${seeds[@]}"; do
        [ -d "$seed" ] && dirs+=("$(realpath "$seed")")
    done
    pids=()
    for i in $(seq 1 "$jobs"); do
        "$fuzzer" -max_total_time="$share" -timeout=30 -print_final_stats=1 \
            -artifact_prefix="$findings/$name/" "${dirs[@]}" > "$logs/$name-$i.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        if ! wait "${pids[$i]}"; then
            failed=1
            echo "fuzz: $name, process $((i + 1)) failed; the end of its log:"
            tail -n 40 "$logs/$name-$((i + 1)).log"
        fi
    done
    executions=0 cov=0 ft=0
    for log in "$logs/$name"-*.log; do
        n="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
        executions=$((executions + ${n:-0}))
        # The coverage the process reached last: cov: edges, ft: features.
        line="$(grep -E '^#[0-9]+' "$log" | grep ' cov: ' | tail -n 1 || true)"
        c="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$line")"
        f="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$line")"
        [ "${c:-0}" -gt "$cov" ] && cov="$c"
        [ "${f:-0}" -gt "$ft" ] && ft="$f"
    done
    found="$(find "$findings/$name" -type f | wc -l)"
    report+=("$(printf '%-10s %12d executions  corpus %6d  cov: %-6d ft: %-6d findings %d' "$name" "$executions" \
        "$(find "$corpus" -type f | wc -l)" "$cov" "$ft" "$found")")
    [ "$found" -eq 0 ] || failed=1
done

echo "fuzz: $jobs processes, $share s for each target"
for line in "${report[@]}"; do echo "  $line"; done
if [ "$failed" -ne 0 ]; then
    echo "fuzz: FAILED. Findings in $findings:"
    find "$findings" -type f -exec ls -l {} +
    echo "fuzz: keep each one in fuzz/regressions/NAME (it is run as a test) and fix the fault."
    exit 1
fi
