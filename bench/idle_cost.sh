#!/usr/bin/env bash
# Idle cost of the running program against a bare Qt clock: CPU time and wakeups over a
# stretch of seconds, each in its own X server.
# Usage: bench/idle_cost.sh [build-folder] [seconds]
set -euo pipefail
build=$(realpath "${1:-build}")
seconds=${2:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Quarn keeps its settings beside the executable: give the copy a zone so it starts ticking.
cp "$build/quarn" "$work/quarn"
printf '\x0fQuarn:5.23-d-42\x03\x5c\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00' >"$work/quarn.cfg"

clock_ticks=$(getconf CLK_TCK)

measure() {
    local name=$1 display=$2
    shift 2
    Xvfb ":$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
    local xvfb=$!
    sleep 1
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 3  # start-up is not idle
    local before after switches_before switches_after
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    switches_before=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    switches_after=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
    local rss
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    kill "$pid" "$xvfb" 2>/dev/null || true
    wait "$pid" "$xvfb" 2>/dev/null || true
    awk -v n="$name" -v t=$((after - before)) -v hz="$clock_ticks" -v s="$seconds" \
        -v w=$((switches_after - switches_before)) -v rss="$rss" \
        'BEGIN { printf "%-12s CPU %6.1f ms per minute, %5.1f wakeups per second, RSS %d KiB\n",
                 n, t * 1000 / hz * 60 / s, w / s, rss }'
}

measure "bare clock" 91 "$build/bench/quarn_bare_clock"
measure "quarn" 92 "$work/quarn"
