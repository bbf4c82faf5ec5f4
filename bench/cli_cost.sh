#!/usr/bin/env bash
# What a status bar pays for one call of the command line, beside Debian's ddate and date in
# the same run, the programs taken in turn: CPU time per call (user and system), peak resident
# memory, and the shared libraries mapped when the call ends (the vdso and the loader
# included). Goals for quarn: CPU per call at most 1.5 times ddate's, peak RSS at most 4 MiB,
# at most 6 shared libraries. Then `quarn --follow` into a file for SECONDS, outside THUD: its
# wake-ups from the scheduler's own count (/proc/PID/schedstat, times scheduled in), at most
# 0.1 a second (a change every 12 s is 0.083), and the lines it wrote.
#
# Usage: bench/cli_cost.sh [build-folder] [calls] [seconds]   (defaults: build 500 60)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$here/build}")
calls=${2:-500}
seconds=${3:-60}
(source "$here/scripts/common.sh" && install_missing ddate)
# shellcheck source=bench/setup.sh
source "$here/bench/setup.sh"
bench_needs "$build" quarn bench/quarn_call_cost
bench_work "$build"
format='+%{%a, %b %d%}, %Y YOLD %T'

"$build/bench/quarn_call_cost" "$calls" \
    :: "$work/quarn" "$format" \
    :: "$work/quarn" --print \
    :: "$(command -v ddate)" '+%{%a, %b %d%}, %Y YOLD' \
    :: "$(command -v date)" '+%F %T' | tee "$work/cost"

awk -v format="$format" '
    /^ *[0-9.]+ +[0-9.]+ +[0-9]+ +[0-9]+ +[0-9]+ / {
        name = $6; for (i = 7; i <= NF; i++) name = name " " $i
        if (name ~ /quarn \+/) { q = $2; qr = $3; ql = $5 }
        if (name ~ /quarn --print/) { p = $2; pr = $3; pl = $5 }
        if (name ~ /ddate/) { d = $2 }
        if (name ~ /\/date /) { t = $2 }
    }
    function goal(ok) { return ok ? "met" : "MISSED" }
    END {
        printf "\nquarn +FORMAT: CPU per call %.3f ms = %.2f x ddate (<= 1.5) %s, %.2f x date\n",
            q, q / d, goal(q / d <= 1.5), q / t
        printf "               peak RSS %.2f MiB (<= 4) %s, %d shared libraries (<= 6) %s\n",
            qr / 1024, goal(qr <= 4096), ql, goal(ql <= 6)
        printf "quarn --print: CPU per call %.3f ms = %.2f x ddate (<= 1.5) %s\n",
            p, p / d, goal(p / d <= 1.5)
        printf "               peak RSS %.2f MiB (<= 4) %s, %d shared libraries (<= 6) %s\n",
            pr / 1024, goal(pr <= 4096), pl, goal(pl <= 6)
    }' "$work/cost"

# The stream: a zone that puts Quarn's UTC hour at 12, hours from THUD either way.
hour=$(TZ=UTC date +%-H)
zone=$(((hour - 12 + 36) % 24 - 12))
TZ=UTC "$work/quarn" --follow --zone "$zone" '+%T' >"$work/lines" &
stream=$!
trap 'kill $stream 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
first=$(awk '{ print $3 }' "/proc/$stream/schedstat")
sleep "$seconds"
last=$(awk '{ print $3 }' "/proc/$stream/schedstat")
kill "$stream"
awk -v n=$((last - first)) -v s="$seconds" -v lines="$(wc -l <"$work/lines")" 'BEGIN {
    printf "\nquarn --follow --zone %d +%%T over %d s: %d wake-ups, %.3f/s (<= 0.1) %s; %d lines\n",
        '"$zone"', s, n, n / s, n / s <= 0.1 ? "met" : "MISSED", lines
}'
