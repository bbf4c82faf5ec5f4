#!/usr/bin/env bash
# What a status bar pays for one call of the command line, beside Debian's ddate and date in
# the same run, the programs taken in turn: CPU time per call (user and system), peak resident
# memory, and the shared libraries mapped when the call ends (the vdso and the loader
# included). Goals for quarn: CPU per call at most 1.5 times ddate's, peak RSS at most 4 MiB,
# at most 6 shared libraries.
#
# Usage: bench/cli_cost.sh [build-folder] [calls]   (defaults: build 500)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$here/build}")
calls=${2:-500}
(source "$here/scripts/common.sh" && install_missing ddate)
for f in quarn bench/quarn_call_cost; do
    [ -x "$build/$f" ] || { echo "missing $build/$f: build first" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy with a settings file of its own (zone +1): each call reads it as a user's would.
cp "$build/quarn" "$work/quarn"
printf '\x0fQuarn:5.23-d-42\x03\x5c\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00' >"$work/quarn.cfg"
unset DISPLAY WAYLAND_DISPLAY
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
