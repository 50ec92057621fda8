#!/usr/bin/env bash
# The suites under load: with every processor kept busy by a loop of its
# own, runs ctest in the plain build (build) and in the sanitizer build
# (build-asan, without the console and release tests, as scripts/test.sh runs it) a
# number of rounds each, at twice the processors' jobs, and says which tests
# failed in which round. Both builds must be made first (scripts/test.sh
# makes them). A test that fails here fails by chance elsewhere: its log is
# kept in the log folder, under the round and the build.
#
#   LOAD_ROUNDS  rounds of each suite (default 10)
#   LOAD_JOBS    ctest's jobs (default: twice the processors)
#   LOAD_BUSY    busy loops beside them (default: the processors)
#   LOAD_LOGS    the log folder (default build-load)
#   LOAD_CTEST   more ctest arguments for both suites (say -R Runs)
set -uo pipefail
cd "$(dirname "$0")/.."

rounds="${LOAD_ROUNDS:-10}"
jobs="${LOAD_JOBS:-$(($(nproc) * 2))}"
busy="${LOAD_BUSY:-$(nproc)}"
logs="${LOAD_LOGS:-build-load}"
read -r -a more <<< "${LOAD_CTEST:-}"

for build in build build-asan; do
    [ -f "$build/CTestTestfile.cmake" ] || { echo "load.sh: no $build: build it first (scripts/test.sh)" >&2; exit 2; }
done
mkdir -p "$logs"

loops=()
stopLoops() {
    [ ${#loops[@]} -gt 0 ] && kill "${loops[@]}" 2>/dev/null
    wait 2>/dev/null
}
trap stopLoops EXIT
for _ in $(seq "$busy"); do
    bash -c 'while :; do :; done' &
    loops+=($!)
done

failed=0
started=$SECONDS
for round in $(seq "$rounds"); do
    for build in build build-asan; do
        log="$logs/$build-$round.log"
        args=(--test-dir "$build" -j"$jobs" --output-on-failure "${more[@]}")
        begun=$SECONDS
        if [ "$build" = build-asan ]; then
            ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
                ctest "${args[@]}" -LE 'console|release' > "$log" 2>&1
        else
            ctest "${args[@]}" > "$log" 2>&1
        fi
        status=$?
        summary=$(grep -E "tests passed|tests failed" "$log" | tail -1)
        echo "round $round, $build: ${summary:-no summary (status $status)} in $((SECONDS - begun)) s"
        if [ "$status" -ne 0 ]; then
            failed=$((failed + 1))
            sed -n '/The following tests FAILED/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true
        fi
    done
done
echo "$rounds rounds of each suite at $jobs jobs beside $busy busy loops: $failed runs failed, in $((SECONDS - started)) s"
[ "$failed" -eq 0 ]
