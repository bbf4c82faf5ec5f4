#!/usr/bin/env bash
# Wall time from start to exit of `quarn --print` as a whole process, beside Debian's ddate and
# beside the smallest programs, all measured in the same run and taken in turn:
#   min_cxx      a C++ program that does nothing (the cost of any process start)
#   min_core     the same linked to Qt Core
#   min_widgets  the same linked to Qt Widgets (Widgets, Gui, Core)
# The command line loads no Qt, so quarn --print should cost about what min_cxx does; Qt's load
# cost (min_widgets minus min_cxx) shows what it saves. Then where quarn's start goes: the
# dynamic loader's own statistics (LD_DEBUG=statistics) and the system calls it makes.
# CPU, memory and libraries per call, with their goals: bench/cli_cost.sh.
#
# Usage: bench/print_start.sh [build-folder] [runs]   (defaults: build 300)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$here/build}")
runs=${2:-300}
(source "$here/scripts/common.sh" && install_missing ddate strace)
# shellcheck source=bench/setup.sh
source "$here/bench/setup.sh"
bench_needs "$build" quarn bench/quarn_start_timer bench/quarn_min_cxx bench/quarn_min_core \
    bench/quarn_min_widgets
bench_work "$build"
ddate=$(command -v ddate)

echo "median_ms    min_ms  program ($runs starts each, in turn)"
"$build/bench/quarn_start_timer" "$runs" \
    :: "$work/quarn" --print \
    :: "$work/quarn" --format '%{%a, %b %d%}, %Y YOLD %T' \
    :: "$ddate" \
    :: "$build/bench/quarn_min_cxx" \
    :: "$build/bench/quarn_min_core" \
    :: "$build/bench/quarn_min_widgets" | tee "$work/times"

awk '
    /quarn --print/ { print_ = $1 }
    /ddate/ { ddate = $1 }
    /min_cxx/ { cxx = $1 }
    /min_core/ { core = $1 }
    /min_widgets/ { widgets = $1 }
    END {
        printf "\nquarn --print / ddate:              %6.2f\n", print_ / ddate
        printf "quarn --print / min C++:            %6.2f\n", print_ / cxx
        printf "quarn --print / min Qt Widgets:     %6.2f\n", print_ / widgets
        printf "Qt Widgets load (min_widgets - min_cxx): %6.3f ms\n", widgets - cxx
        printf "Qt Core load (min_core - min_cxx):       %6.3f ms\n", core - cxx
        printf "quarn --print beyond min C++:            %6.3f ms\n", print_ - cxx
    }' "$work/times"

echo
echo "Dynamic loader (LD_DEBUG=statistics), quarn --print then min_widgets:"
for p in "$work/quarn --print" "$build/bench/quarn_min_widgets"; do
    LD_DEBUG=statistics $p 2>&1 >/dev/null | grep -E "total startup time|time needed for relocation|number of relocations:|number of relocations from cache|number of relative" | sed 's/^ *[0-9]*: *//'
    echo "  libraries: $(ldd ${p%% *} | wc -l)"
done
echo
echo "System calls of one quarn --print (strace -c):"
strace -f -c -o "$work/strace" "$work/quarn" --print >/dev/null
head -n 15 "$work/strace"
