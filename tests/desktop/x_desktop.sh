#!/bin/bash
# Sourced by the desktop tests: a private X display (Xvfb on a display number the server picks)
# with openbox and trayer, each started again should it die while starting, and the helpers to
# find Quarn's tray icon and its menu. Sets DISPLAY, work (a scratch folder) and pids (killed,
# with the folder removed, on exit).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=/dev/null
source "$here/../../scripts/common.sh" >/dev/null
set +e
require_commands desktop Xvfb openbox trayer xdotool xprop xwininfo || exit 1

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.1
    done
}

exec 3>"$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for 60 test -s "$work/displayfd" || { echo "no Xvfb"; exit 1; }
exec 3>&-
export DISPLAY=":$(head -1 "$work/displayfd")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# Starts a program in the background (up to 3 times, should it die while starting) until the
# check named first succeeds, waiting up to $2 seconds each time; its output goes to $3.
start_until() {
    local ready=$1 limit=$2 log=$3 pid attempt
    shift 3
    for attempt in 1 2 3; do
        "$@" >>"$log" 2>&1 &
        pid=$!
        pids+=($pid)
        wait_for "$limit" bash -c "$(declare -f); $ready || ! kill -0 $pid"
        "$ready" && return 0
        # Not ready in time but still there: ended first, so that no second panel or window
        # manager stands over the first.
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    return 1
}
# The tray docks into a running window manager.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_until wm_ready 120 "$work/openbox.log" openbox ||
    { echo "no window manager"; cat "$work/openbox.log"; exit 1; }
# The tray's window shown, and the tray manager's selection owned: a program that looks for
# the tray then finds it.
tray_owner() {
    /usr/bin/python3 -c 'from Xlib import display
d = display.Display()
owner = d.get_selection_owner(d.intern_atom("_NET_SYSTEM_TRAY_S%d" % d.get_default_screen()))
owner = getattr(owner, "id", owner)
print("0x%x" % owner if owner else "none")' 2>/dev/null
}
tray_ready() {
    xdotool search --onlyvisible --name '^panel$' >/dev/null 2>&1 && [ "$(tray_owner)" != none ] &&
        [ -n "$(tray_owner)" ]
}
start_until tray_ready 60 "$work/trayer.log" \
    trayer --edge top --align right --widthtype pixel --width 100 --height 24 ||
    { echo "no tray"; cat "$work/trayer.log"; exit 1; }

# The tray icon: the small window of the program embedded in the tray.
tray_icon() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; then
            echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
            return 0
        fi
    done
    return 1
}

# For a failure: whether the process runs, each of its windows with its size and state, the
# tray's owner, and the end of the log named.
what_was_seen() {
    local pid=$1 log=$2 w
    if kill -0 "$pid" 2>/dev/null; then echo "  process $pid runs"; else echo "  process $pid ended"; fi
    for w in $(xdotool search --all --pid "$pid" 2>/dev/null); do
        echo "  window $w: $(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')" \
            "$(xwininfo -id "$w" 2>/dev/null | grep 'Map State')" \
            "$(xprop -id "$w" _NET_WM_NAME WM_STATE 2>/dev/null | tr '\n' ' ')"
    done
    echo "  tray owner $(tray_owner), panel $(xdotool search --onlyvisible --name '^panel$' 2>/dev/null | tr '\n' ' ')"
    [ -z "$log" ] || { echo "  $log:"; tail -n 20 "$log" 2>/dev/null | sed 's/^/    /'; }
}

# The program's windows on screen, sorted, for new_menu.
shown_windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | sort; }
# The tray menu among the windows shown since the list in file $2 was taken: the tray icon's
# tooltip may show too.
new_menu() {
    local w
    for w in $(shown_windows "$1" | comm -13 "$2" -); do
        if ! xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
