#!/usr/bin/env bash
# Real Quarn processes on a private X display with a window manager and a tray, and a private
# session bus: a start in the tray and a second start that brings it back in front and ends
# with 0; a Quarn killed outright; two portable folders side by side; second starts that find
# no bus. Usage: instance.sh path/to/quarn
set -uo pipefail
quarn=$(realpath "$1")
# shellcheck source=tests/desktop/x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
# shellcheck source=tests/support/portable_copy.sh
source "$(dirname "$0")/../support/portable_copy.sh"
# shellcheck source=tests/support/settings_file.sh
source "$(dirname "$0")/../support/settings_file.sh"
require_commands test dbus-daemon || exit 1
chmod 755 "$work"
fail() {
    echo "FAIL: $*" >&2
    echo "tray owner $(tray_owner), panel $(xdotool search --onlyvisible --name '^panel$' | tr '\n' ' ')" >&2
    local log
    for log in "$work"/*.log; do
        echo "--- $log" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}
# Waits for a condition up to a deadline that a loaded machine (or a sanitizer build) meets.
until_true() {
    local what=$1
    shift
    wait_for 120 "$@" || fail "$what"
}

# The session bus, private to this test.
exec 4>"$work/bus"
dbus-daemon --session --nofork --nopidfile --print-address=4 >"$work/bus.log" 2>&1 &
pids+=($!)
wait_for 60 test -s "$work/bus" || fail "no dbus-daemon"
exec 4>&-
mkdir -m 700 "$work/runtime"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus") HOME="$work/home" \
    XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
unset SESSION_MANAGER
mkdir -p "$HOME"
# A bus address nobody answers at.
no_bus="unix:path=$work/no-bus"

# Portable copies, each with settings for zone +1 (no questions at start).
for copy in a b c; do
    mkdir "$work/$copy"
    portable_copy "$quarn" "$work/$copy"
    write_settings "$work/$copy/quarn.cfg" 1
done

# A main window of that process on screen: managed by the window manager in the normal state
# (the tray icon is a visible window of the same process too, but never managed).
main_windows() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state: Normal' &&
            xprop -id "$w" _NET_WM_NAME 2>/dev/null | grep -q '"QUARN: Vantimor' && echo "$w"
    done
    return 0
}
shown() { [ -n "$(main_windows "$1")" ]; }
active() {
    local w
    w=$(main_windows "$1")
    [ -n "$w" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$w" ]
}
# For a failure: every window of that process, with its state.
windows_of() {
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        echo "$w $(xprop -id "$w" _NET_WM_NAME WM_STATE 2>/dev/null | tr '\n' ' ')"
    done
}
running() { kill -0 "$1" 2>/dev/null; }
# Quarns that own their name on the session bus.
names() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames | grep -c '"io\.github\.quarn\.Quarn\.Settings_'
}
names_are() { [ "$(names)" -eq "$1" ]; }
in_tray() { xwininfo -id "$(xdotool search --name '^panel$' | head -1)" -tree | grep -q '"quarn"'; }
start() {  # start FOLDER LOG [ARGS...]: in the background, its pid in $started
    local folder=$1 log=$2
    shift 2
    "$work/$folder/quarn" "$@" >"$work/$log" 2>&1 &
    started=$!
    pids+=("$started")
}

# 1. A start in the tray shows no window; a second start brings it back in front and ends
# with 0.
start a first.log --minimized
first=$started
until_true "the first Quarn never took its name" names_are 1
until_true "the first Quarn put no icon in the tray" in_tray
shown "$first" && fail "--minimized showed the window"
begin=$(date +%s%N)
status=0
timeout 120 "$work/a/quarn" >"$work/second.log" 2>&1 || status=$?
elapsed=$((($(date +%s%N) - begin) / 1000000))
[ "$status" -eq 0 ] || fail "the second start ended with $status"
echo "second start ended with 0 after ${elapsed} ms"
wait_for 120 shown "$first" || fail "the first Quarn did not show its window: $(windows_of "$first")"
running "$first" || fail "the first Quarn ended"
[ "$(main_windows "$first" | wc -l)" -eq 1 ] || fail "not one main window"
wait_for 120 active "$first" || fail "the first Quarn's window is not the active one"
names_are 1 || fail "the second start left a name on the bus"

# 2. A Quarn killed outright: the bus drops its name, its lock stays behind; the next start
# runs all the same.
kill -KILL "$first"
wait "$first" 2>/dev/null
ls "$work/runtime"/quarn-*.lock >/dev/null || fail "the killed Quarn left no lock to test with"
until_true "the killed Quarn's name stayed on the bus" names_are 0
start a third.log
third=$started
until_true "the start after a crash showed no window" shown "$third"
running "$third" || fail "the start after a crash ended"
until_true "the start after a crash took no name" names_are 1

# 3. Another portable folder runs beside it, with its own window and name.
start b other.log
other=$started
until_true "the copy in another folder showed no window" shown "$other"
running "$third" && running "$other" || fail "the two copies do not run side by side"
until_true "expected a name per settings file, found $(names)" names_are 2

# 4. No bus: a second start still starts no second Quarn; it says why and ends with 1.
no_answer() {  # no_answer FOLDER LOG: a second start that finds no bus
    local status=0
    DBUS_SESSION_BUS_ADDRESS=$no_bus timeout 120 "$work/$1/quarn" >"$work/$2" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "a second start without a bus ended with $status"
    grep -qF "quarn: Quarn is already running for $work/$1/quarn.cfg and could not be asked to show itself: no session bus" \
        "$work/$2" || fail "a second start without a bus did not say why"
}
no_answer a fourth.log
running "$third" || fail "the running Quarn ended"
[ "$(main_windows "$third" | wc -l)" -eq 1 ] || fail "not one main window"
# A first Quarn that finds no bus runs and says that a later start cannot reach it.
DBUS_SESSION_BUS_ADDRESS=$no_bus "$work/c/quarn" >"$work/lonely.log" 2>&1 &
lonely=$!
pids+=("$lonely")
until_true "the Quarn without a bus showed no window" shown "$lonely"
until_true "the Quarn without a bus did not say that it cannot be asked" \
    grep -q "a later start cannot ask this Quarn to show itself: no session bus" "$work/lonely.log"
no_answer c lonely-again.log
running "$lonely" || fail "the Quarn without a bus ended"
echo "PASS"
