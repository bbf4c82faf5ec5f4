#!/usr/bin/env bash
# Idle cost and start-up of Quarn beside two yardsticks, measured in the same run: a bare Qt
# clock (a plain label at its natural size, ticking once a second) and `xclock -update 1`.
#
# Each round starts a fresh X server on a display it picks itself and a private D-Bus session,
# starts each program STARTS times in turn (alternating, in a new order each time) to time
# start-up to its first mapped window (the goal's figure) and, beside it, to that window's first
# picture (see bench/map_wait.cpp), leaves the last start of each running, and then samples all
# three side by side for SECONDS: CPU and wake-ups of every thread from the
# scheduler's own statistics (/proc/PID/task/*/schedstat: nanoseconds on the CPU and times
# scheduled in), context switches from /proc/PID/task/*/status, and resident memory.
#
# Quarn's display changes five times a minute, but once a minute in THUD (05:23 to 07:18 in
# Quarn's reckoning of UTC, the local hour less its zone). Each round sets Quarn's zone from
# the local time so that the whole round lies outside THUD (case "outside", the goals' case),
# or inside it (case "thud", the best case), and prints what each sample saw.
#
# Usage: bench/idle_cost.sh [build-folder] [seconds-per-round] [rounds] [starts-per-round] [case]
# Defaults: build 60 3 6 outside (six starts: each order once a round). Prints one line per
# program and round, then the totals and the goals.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$here/build}")
seconds=${2:-60}
rounds=${3:-3}
starts=${4:-6}
case=${5:-outside}
case "$case" in
outside) aim=12 ;;  # Quarn's UTC hour: hours from THUD either way
thud) aim=6 ;;      # 06:00-06:59 lie inside THUD, with 19 minutes to spare after
*) echo "case: outside or thud, not $case" >&2; exit 2 ;;
esac

# Xvfb, xclock, a private bus, and the headers of Xlib and its DAMAGE extension for the start-up
# probe.
(source "$here/scripts/common.sh" && install_missing xvfb x11-apps dbus libx11-dev libxdamage-dev)
# The probe kept current; a build configured before the DAMAGE headers were there has no target
# for it until it is configured again.
cmake --build "$build" --target quarn_map_wait >/dev/null 2>&1 ||
    { cmake "$build" >/dev/null && cmake --build "$build" --target quarn_map_wait >/dev/null; } || true
# shellcheck source=bench/setup.sh
source "$here/bench/setup.sh"
bench_needs "$build" quarn bench/quarn_bare_clock bench/quarn_map_wait

work=$(mktemp -d)
started=()  # every process this script started and has not yet ended
runtimes=() # the runtime folders made for them
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work" "${runtimes[@]}"
}
trap cleanup EXIT

# Quarn keeps its settings beside the executable: a copy of its own, ticking at once; the
# zone is set each round.
# shellcheck source=tests/support/portable_copy.sh
source "$here/tests/support/portable_copy.sh"
portable_copy "$build/quarn" "$work"

# Quarn's minute of the Erisian day for a zone at the local time now: minutes since 05:23 in
# its reckoning of UTC; THUD is 0..115.
erisian_minute() {
    local hour minute
    read -r hour minute < <(date +'%-H %-M')
    echo $(((((hour - $1) % 24 + 24) % 24 * 60 + minute - 323 + 1440) % 1440))
}
mkdir -p "$work/config"

# A desktop session's runtime folder (/run/user/UID) is a tmpfs made afresh at login, where
# Quarn starts: here a tmpfs folder of its own for each start, not the disk, and no lock left
# by the start before (each start is ended with SIGTERM, which leaves it behind).
shm=$work
[ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && shm=/dev/shm
fresh_runtime() {
    XDG_RUNTIME_DIR=$(mktemp -d -p "$shm" quarn-bench-runtime.XXXXXX)
    export XDG_RUNTIME_DIR
    runtimes+=("$XDG_RUNTIME_DIR")
}

names=(quarn bare xclock)
# All six orders in turn, so that no program always starts right after the same one (a rotation
# of one order put Quarn after xclock, and the bare clock after Quarn, in every start).
orders=("quarn bare xclock" "xclock bare quarn" "bare xclock quarn"
    "quarn xclock bare" "bare quarn xclock" "xclock quarn bare")
declare -A command=(
    [quarn]="$work/quarn"
    [bare]="$build/bench/quarn_bare_clock"
    [xclock]="xclock -update 1"
)

forget() {  # drops a pid from the list of started processes
    local keep=() p
    for p in "${started[@]}"; do [ "$p" = "$1" ] || keep+=("$p"); done
    started=("${keep[@]}")
}

stop() {  # ends one process this script started and waits until it is gone
    local pid=$1 i
    kill "$pid" 2>/dev/null || true
    for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
    forget "$pid"
}

# "tid cpu-ns times-scheduled-in switches" for every thread of a process.
threads() {
    local pid=$1 task tid
    for task in /proc/"$pid"/task/*; do
        tid=${task##*/}
        [ -r "$task/schedstat" ] || continue
        awk -v tid="$tid" 'NR == FNR { cpu = $1; runs = $3; next }
            /^(non)?voluntary_ctxt_switches/ { sw += $2 }
            END { print tid, cpu, runs, sw + 0 }' "$task/schedstat" "$task/status" 2>/dev/null || true
    done
}

# Totals of the differences, thread by thread; a thread born meanwhile counts from zero.
difference() {
    awk 'NR == FNR { cpu[$1] = $2; runs[$1] = $3; sw[$1] = $4; next }
         { c += $2 - cpu[$1]; r += $3 - runs[$1]; s += $4 - sw[$1] }
         END { printf "%d %d %d\n", c, r, s }' "$1" "$2"
}

results="$work/results"
: >"$results"

for round in $(seq "$rounds"); do
    # A fresh X server on a display number it picks; a private bus, as a desktop session has.
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    started+=("$xvfb")
    read -r -t 20 -u "$fd" display || { echo "Xvfb did not start" >&2; exit 1; }
    exec {fd}<&-
    bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 | tr '\n' ' ')
    read -r bus_address bus_pid <<<"$bus"
    started+=("$bus_pid")
    export DISPLAY=":$display" DBUS_SESSION_BUS_ADDRESS="$bus_address" QT_QPA_PLATFORM=xcb \
        XDG_CONFIG_HOME="$work/config"
    unset WAYLAND_DISPLAY

    # The zone that puts Quarn's UTC hour at the aim now; a round lasts minutes, not hours.
    zone=$((($(date +%-H) - aim + 36) % 24 - 12))
    write_settings "$work/quarn.cfg" "$zone"

    declare -A pid=()
    for n in $(seq "$starts"); do
        # shellcheck disable=SC2206 # the order is words
        order=(${orders[$(((n - 1 + 2 * (round - 1)) % 6))]})
        for name in "${order[@]}"; do
            fresh_runtime
            # shellcheck disable=SC2086 # the command is words
            read -r p us picture < <("$build/bench/quarn_map_wait" ${command[$name]} 2>/dev/null)
            started+=("$p")
            echo "startup $round $name $us ${picture:--1}" >>"$results"
            if [ "$n" -lt "$starts" ]; then stop "$p"; else pid[$name]=$p; fi
        done
    done

    sleep 3  # the last start settles; start-up is not idle
    for name in "${names[@]}"; do threads "${pid[$name]}" >"$work/before.$name"; done
    first=$(erisian_minute "$zone")
    sleep "$seconds"
    last=$(erisian_minute "$zone")
    for name in "${names[@]}"; do threads "${pid[$name]}" >"$work/after.$name"; done
    echo "case $round $zone $first $last" >>"$results"
    for name in "${names[@]}"; do
        read -r cpu runs switches < <(difference "$work/before.$name" "$work/after.$name")
        rss=$(awk '/^VmRSS/ { print $2 }' "/proc/${pid[$name]}/status")
        echo "idle $round $name $cpu $runs $switches $rss" >>"$results"
    done
    for name in "${names[@]}"; do stop "${pid[$name]}"; done
    stop "$bus_pid"
    stop "$xvfb"
    unset pid
done

echo "bench/idle_cost.sh $build $seconds $rounds $starts $case  ($(date -u +%FT%TZ), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
awk -v seconds="$seconds" '
    function median(list, n,    i, j, t, a) {
        split(list, a, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    function clock(n) { n = (n + 323) % 1440; return sprintf("%02d:%02d", n / 60, n % 60) }
    function where(n) { return n <= 115 ? "THUD" : "outside THUD" }
    $1 == "case" {
        printf "round %d Quarn zone %+d: its UTC %s to %s, %s%s\n", $2, $3, clock($4), clock($5),
            where($4), where($4) == where($5) ? "" : " then " where($5) " (MIXED)"
        seen[where($4)]++; seen[where($5)]++
    }
    $1 == "startup" {
        up[$3] = up[$3] " " $4; ups[$3]++; upr[$2, $3] = upr[$2, $3] " " $4; upn[$2, $3]++
        # The first picture: -1 when none came; such starts are left out and counted.
        if ($5 >= 0) { pic[$3] = pic[$3] " " $5; pics[$3]++; picr[$2, $3] = picr[$2, $3] " " $5; picn[$2, $3]++ }
        else lost[$3]++
        each[$2, $3] = each[$2, $3] sprintf(" %.1f/%s", $4 / 1000, $5 >= 0 ? sprintf("%.1f", $5 / 1000) : "none")
    }
    $1 == "idle" {
        printf "round %d %-7s CPU %7.2f ms/min  wake-ups %5.2f/s  switches %5.2f/s  RSS %6d KiB\n",
            $2, $3, $4 / 1e6 * 60 / seconds, $5 / seconds, $6 / seconds, $7
        cpu[$3] += $4; runs[$3] += $5; sw[$3] += $6; rss[$3] = rss[$3] " " $7; n[$3]++; r = $2
        rcpu[$2, $3] = $4
    }
    function ratio(a, na, b, nb) { return na && nb ? sprintf("%.2f", median(a, na) / median(b, nb)) : "none" }
    END {
        split("quarn bare xclock", names, " ")
        for (i = 1; i <= r; i++)
            for (k = 1; k <= 3; k++)
                printf "round %d %-7s starts, first map/first picture ms:%s\n", i, names[k], each[i, names[k]]
        for (i = 1; i <= r; i++)
            printf "round %d ratios: CPU quarn/xclock %.2f, quarn/bare %.2f; start-up quarn/bare %s; first picture quarn/bare %s\n", i,
                rcpu[i, "quarn"] / rcpu[i, "xclock"], rcpu[i, "quarn"] / rcpu[i, "bare"],
                ratio(upr[i, "quarn"], upn[i, "quarn"], upr[i, "bare"], upn[i, "bare"]),
                ratio(picr[i, "quarn"], picn[i, "quarn"], picr[i, "bare"], picn[i, "bare"])
        printf "\n%-7s %12s %12s %12s %10s %12s %17s\n", "", "CPU ms/min", "wake-ups/s", "switches/s", "RSS KiB", "start-up ms", "first picture ms"
        for (k = 1; k <= 3; k++) {
            m = names[k]; t = n[m] * seconds
            printf "%-7s %12.2f %12.3f %12.3f %10d %12.1f %17s%s\n", m, cpu[m] / 1e6 * 60 / t, runs[m] / t,
                sw[m] / t, median(rss[m], n[m]), median(up[m], ups[m]) / 1000,
                pics[m] ? sprintf("%.1f", median(pic[m], pics[m]) / 1000) : "none",
                lost[m] ? sprintf("  (of the %d of %d starts with a picture seen)", pics[m], ups[m]) : ""
        }
        printf "\nstart-up ms is to the first mapped window, first picture ms to its first drawing (medians)\n"
        printf "\nQuarn idle sampled %s\n", ("THUD" in seen) && ("outside THUD" in seen) ? "partly in THUD, partly outside (mixed)" : ("THUD" in seen) ? "in THUD: the display changes once a minute (the best case)" : "outside THUD: the display changes five times a minute"
        t = n["quarn"] * seconds
        w = runs["quarn"] / t; c = cpu["quarn"] / cpu["xclock"]
        d = (median(rss["quarn"], n["quarn"]) - median(rss["bare"], n["bare"])) / 1024
        s = median(up["quarn"], ups["quarn"]) / median(up["bare"], ups["bare"])
        printf "\ngoals: quarn wake-ups %.3f/s (<= 0.3) %s\n", w, w <= 0.3 ? "met" : "MISSED"
        printf "       quarn CPU / xclock CPU %.2f (<= 1) %s\n", c, c <= 1 ? "met" : "MISSED"
        printf "       quarn RSS - bare RSS %+.1f MiB (<= 3) %s\n", d, d <= 3 ? "met" : "MISSED"
        printf "       quarn start-up / bare start-up %.2f (<= 1.1) %s\n", s, s <= 1.1 ? "met" : "MISSED"
        printf "\ninformational, not a goal: quarn/bare first picture %s\n",
            ratio(pic["quarn"], pics["quarn"], pic["bare"], pics["bare"])
    }' "$results"
