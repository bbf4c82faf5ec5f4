#!/usr/bin/env bash
# A day of ticking, fast: Quarn on an X server of its own (Xvfb), its clock sped up 960 times by
# libfaketime (which also speeds up Qt's timers and waits), from 23:00 UTC on 28 February 2024
# through midnight, St. Tib's Day, both edges of THUD and the next midnight. Every simulated
# hour the toolbar's Save is clicked; each saved pair of lines must be those of a moment
# of that hour (quarn_day_check), no error box may appear, and resident memory at the end must be
# within 1 MiB of the value after the first simulated hour.
# Beside it, on the same clock, the command line's stream (quarn --follow): its latest pair of
# lines each hour is checked the same way, it never writes a pair twice in a row (it speaks
# only on a change), and it ends with status 0 when its reader goes away.
# Usage: day_of_ticking.sh QUARN QUARN_DAY_CHECK
set -euo pipefail
quarn=$1
check=$2
rate=960
start_at="2024-02-28 23:00:00"
t0=$(TZ=UTC date -d "$start_at" +%s)
hours=26 # 23:00 on the 28th to 01:00 on 1 March
# Where the build found libfaketime (tests/CMakeLists.txt).
preload=${QUARN_FAKETIME_LIB:-}
[ -n "$preload" ] || { echo "no QUARN_FAKETIME_LIB: install the 'test' group, configure again"; exit 1; }

dir=$(mktemp -d)
xvfb=
program=
stream=
cleanup() {
    [ -z "$program" ] || { kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; } || true
    [ -z "$stream" ] || { kill "$stream" 2>/dev/null; wait "$stream" 2>/dev/null; } || true
    [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; } || true
    rm -rf "$dir"
}
trap cleanup EXIT

# Quarn keeps its files beside the executable: a copy of its own with a valid settings file
# (zone 0, both switches off, flavor 1).
# shellcheck source=tests/support/portable_copy.sh
source "$(dirname "$0")/../support/portable_copy.sh"
portable_copy "$quarn" "$dir"
# shellcheck source=tests/support/settings_file.sh
source "$(dirname "$0")/../support/settings_file.sh"
write_settings "$dir/quarn.cfg" 0

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$dir/display")" TZ=UTC
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

now_ns() { date +%s%N; }
# The program's clock for a real time, counted from its start.
simulated() { echo $((t0 + ($1 - launched) * rate / 1000000000)); }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$program/status"; }
error_boxes() { xdotool search --onlyvisible --name '^Quarn$' 2>/dev/null | wc -l; }

# The stream writes into a pipe whose reader keeps its lines in a file, so that the end of the
# reader ends the stream.
mkfifo "$dir/stream.pipe"
launched=$(now_ns)
LD_PRELOAD=$preload FAKETIME="@$start_at x$rate" "$dir/quarn" 2>"$dir/quarn.log" &
program=$!
LD_PRELOAD=$preload FAKETIME="@$start_at x$rate" "$dir/quarn" --follow \
    >"$dir/stream.pipe" 2>"$dir/stream.log" &
stream=$!
cat "$dir/stream.pipe" >"$dir/stream.txt" &
reader=$!
window=$(xdotool search --sync --onlyvisible --name '^QUARN: Vantimor' | head -1)
[ -n "$window" ] || { echo "no main window"; exit 1; }

# The toolbar's third button, Save: past two buttons and a separator.
save_x=62
save_y=12
records=$dir/records
stream_records=$dir/stream_records
: >"$records"
: >"$stream_records"
rss_first=
for ((hour = 0; hour < hours; hour++)); do
    # Half past each simulated hour.
    due=$((launched + (hour * 3600 + 1800) * 1000000000 / rate))
    wait_ns=$((due - $(now_ns)))
    [ "$wait_ns" -gt 0 ] && sleep "$(printf '%d.%09d' $((wait_ns / 1000000000)) $((wait_ns % 1000000000)))"
    kill -0 "$program" 2>/dev/null || { echo "Quarn ended at simulated hour $hour"; cat "$dir/quarn.log"; exit 1; }
    rm -f "$dir/quarn.now"
    before=$(now_ns)
    xdotool mousemove --window "$window" "$save_x" "$save_y" click 1
    for _ in $(seq 250); do [ -s "$dir/quarn.now" ] && break; sleep 0.02; done
    after=$(now_ns)
    [ -s "$dir/quarn.now" ] || { echo "Save wrote nothing at simulated hour $hour"; exit 1; }
    [ "$(error_boxes)" -eq 0 ] || { echo "an error box is open at simulated hour $hour"; exit 1; }
    # The display may show a tick up to a few simulated minutes old; never a later one.
    echo "$(($(simulated "$before") - 300)) $(($(simulated "$after") + 30))" >>"$records"
    tr -d '\r' <"$dir/quarn.now" >>"$records"
    # The stream's latest pair, read now: a line may lag a few simulated minutes, never lead.
    read_at=$(now_ns)
    pair=$(awk 'NR % 2 == 0 { last = previous "\n" $0 } { previous = $0 } END { print last }' \
        "$dir/stream.txt")
    echo "$(($(simulated "$read_at") - 300)) $(($(simulated "$(now_ns)") + 30))" >>"$stream_records"
    printf '%s\n' "$pair" >>"$stream_records"
    [ "$hour" -eq 0 ] && rss_first=$(rss_kib)
done
rss_last=$(rss_kib)
[ "$(error_boxes)" -eq 0 ] || { echo "an error box is open"; exit 1; }

"$check" 0 "$records"
echo "the stream, each simulated hour:"
"$check" 0 "$stream_records"
kill -0 "$stream" 2>/dev/null || { echo "the stream ended early"; cat "$dir/stream.log"; exit 1; }
pairs=$(($(wc -l <"$dir/stream.txt") / 2))
repeated=$(awk 'NR % 2 == 1 { date = $0 } NR % 2 == 0 { pair = date "\n" $0; if (pair == last) n++; last = pair }
    END { print n + 0 }' "$dir/stream.txt")
echo "the stream wrote $pairs pairs of lines, $repeated of them the same as the one before"
[ "$repeated" -eq 0 ] || exit 1
# Its reader gone, the stream ends with status 0 at its next line.
kill "$reader"
status=0
wait "$stream" || status=$?
stream=
[ "$status" -eq 0 ] || { echo "the stream ended with status $status"; cat "$dir/stream.log"; exit 1; }
echo "resident memory after the first simulated hour ${rss_first} KiB, at the end ${rss_last} KiB"
growth=$((rss_last - rss_first))
[ "${growth#-}" -le 1024 ] || { echo "resident memory moved by ${growth} KiB"; exit 1; }
