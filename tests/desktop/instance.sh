#!/usr/bin/env bash
# Real Quarn processes on a private X display with a window manager and a tray: a start in the
# tray and a second start that brings it back and ends with 0; a lock left by a killed Quarn;
# two portable folders side by side.  Usage: desktop_instance.sh path/to/quarn
set -euo pipefail
quarn=$(realpath "$1")
work=$(mktemp -d /tmp/quarn-instance-XXXXXX)
chmod 755 "$work"
started=()
cleanup() {
    for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a condition up to a deadline that a loaded machine (or a sanitizer build) meets:
# two minutes, however long each look takes; never a fixed pause.
wait_until() {
    local end=$((SECONDS + 120))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}
until_true() {
    local what=$1; shift
    wait_until "$@" || fail "$what"
}

exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
started+=($!)
read -r -t 60 -u "$fd" display || fail "Xvfb did not start"
exec {fd}<&-
mkdir -m 700 "$work/runtime"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime"
unset WAYLAND_DISPLAY SESSION_MANAGER
mkdir -p "$HOME"
# The window manager, started again should it die before it takes the screen.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for _ in 1 2 3; do
    openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    wm_pid=$!
    started+=("$wm_pid")
    until_true "openbox did not take the screen: $(cat "$work/openbox.log")" \
        sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || ! kill -0 $wm_pid"
    wm_up && break
done
wm_up || fail "openbox did not take the screen: $(cat "$work/openbox.log")"
# The tray is started again should it die while docking.
tray_up() { xdotool search --name '^panel$' >/dev/null 2>&1; }
for _ in 1 2 3; do
    trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
        >"$work/trayer.log" 2>&1 &
    tray_pid=$!
    started+=("$tray_pid")
    until_true "no tray" sh -c "xdotool search --name '^panel\$' >/dev/null 2>&1 || ! kill -0 $tray_pid"
    tray_up && break
done
tray_up || fail "no tray: $(cat "$work/trayer.log")"

# Two portable copies, each with settings for zone +1 (no questions at start).
for copy in a b; do
    mkdir "$work/$copy"
    cp "$quarn" "$work/$copy/quarn"
    printf '\x0fQuarn:5.23-d-42\x03\x5c\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00' >"$work/$copy/quarn.cfg"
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
# For a failure: every window of that process, with its state.
windows_of() {
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        echo "$w $(xprop -id "$w" _NET_WM_NAME WM_STATE 2>/dev/null | tr '\n' ' ')"
    done
}
running() { kill -0 "$1" 2>/dev/null; }
sockets() { ls "$work/runtime"/quarn-*.socket 2>/dev/null | wc -l; }

# 1. A start in the tray shows no window; a second start brings it back and ends with 0.
"$work/a/quarn" --minimized >"$work/first.log" 2>&1 &
first=$!
started+=("$first")
listening() { [ "$(sockets)" -ge 1 ]; }
until_true "the first Quarn never listened" listening
in_tray() { xwininfo -id "$(xdotool search --name '^panel$' | head -1)" -tree | grep -q '"quarn"'; }
until_true "the first Quarn put no icon in the tray" in_tray
shown "$first" && fail "--minimized showed the window"
begin=$(date +%s%N)
status=0
timeout 120 "$work/a/quarn" >"$work/second.log" 2>&1 || status=$?
elapsed=$((($(date +%s%N) - begin) / 1000000))
[ "$status" -eq 0 ] || fail "the second start ended with $status: $(cat "$work/second.log")"
echo "second start ended with 0 after ${elapsed} ms"
wait_until shown "$first" || fail "the first Quarn did not show its window: $(windows_of "$first")"
running "$first" || fail "the first Quarn ended"
[ "$(main_windows "$first" | wc -l)" -eq 1 ] || fail "not one main window"

# 2. A Quarn killed outright leaves its lock and socket; the next start runs all the same.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
ls "$work/runtime"/quarn-*.lock >/dev/null || fail "the killed Quarn left no lock to test with"
"$work/a/quarn" >"$work/third.log" 2>&1 &
third=$!
started+=("$third")
until_true "the start after a crash showed no window" shown "$third"
running "$third" || fail "the start after a crash ended: $(cat "$work/third.log")"

# 3. Another portable folder runs beside it, with its own window.
"$work/b/quarn" >"$work/other.log" 2>&1 &
other=$!
started+=("$other")
until_true "the copy in another folder showed no window" shown "$other"
running "$third" && running "$other" || fail "the two copies do not run side by side"
[ "$(sockets)" -eq 2 ] || fail "expected a socket per settings file, found $(sockets)"
echo "PASS"
