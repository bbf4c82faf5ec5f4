#!/usr/bin/env bash
# Runs one test RUNS times in a row while two busy loops compete for the processors, and counts
# how often it passed: a test that flakes on a loaded machine shows itself here.
#   scripts/under_load.sh TEST [RUNS] [BUILD_DIR]
# TEST is a CTest name (matched whole). The output of every failed run is kept and named.
# HOGS=0 in the environment starts no busy loops: for runs beside one that already does.
# Exit status 0 only when every run passed.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
name=${1:?usage: scripts/under_load.sh TEST [RUNS] [BUILD_DIR]}
runs=${2:-20}
build=${3:-build}

hogs=()
logs=$(mktemp -d "/tmp/under-load.$name.XXXXXX")
stop_hogs() {
    local pid
    for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null; done
    wait "${hogs[@]}" 2>/dev/null
}
trap stop_hogs EXIT
for ((hog = 0; hog < ${HOGS:-2}; hog++)); do
    bash -c 'while :; do :; done' &
    hogs+=($!)
done

echo "$name, $runs runs beside ${HOGS:-2} busy loops of its own; load average at the start:" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
passed=0
failed=0
for ((run = 1; run <= runs; run++)); do
    start=$SECONDS
    if ctest --test-dir "$build" -R "^$name\$" --output-on-failure >"$logs/$run.log" 2>&1 &&
        grep -q '100% tests passed' "$logs/$run.log"; then
        passed=$((passed + 1))
        echo "run $run: passed in $((SECONDS - start)) s (load $(cut -d' ' -f1 /proc/loadavg))"
        rm -f "$logs/$run.log"
    else
        failed=$((failed + 1))
        echo "run $run: FAILED in $((SECONDS - start)) s (load $(cut -d' ' -f1 /proc/loadavg))," \
            "output in $logs/$run.log"
        grep -E '^(FAIL|not ok)|FAIL:' "$logs/$run.log" | head -5 | sed 's/^/    /'
    fi
done
echo "$name: $passed passed, $failed failed; load average at the end:" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
[ "$failed" -eq 0 ] && rmdir "$logs" 2>/dev/null
exit $((failed > 0))
