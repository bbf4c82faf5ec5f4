#!/bin/bash
# The tray's Exit while a start-up box is open, on a real X display with a window manager and a
# tray: the process ends and the settings file is as it was. Usage: tray_exit.sh <quarn>
set -uo pipefail
quarn=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
source "$here/../../scripts/common.sh" >/dev/null
QUARN_PACKAGES=()
set +e
install_missing xvfb openbox trayer xdotool x11-utils >&2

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
export DISPLAY=":$(head -1 "$work/displayfd")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
# The tray docks into a running window manager, which is started again should it die first.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for attempt in 1 2 3; do
    openbox >>"$work/openbox.log" 2>&1 &
    wm_pid=$!
    pids+=($wm_pid)
    wait_for 120 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || ! kill -0 $wm_pid"
    wm_ready && break
done
wm_ready || { echo "no window manager"; cat "$work/openbox.log"; exit 1; }
tray_ready() { xdotool search --name '^panel$' >/dev/null 2>&1; }
for attempt in 1 2 3; do
    trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
        >"$work/trayer.log" 2>&1 &
    tray_pid=$!
    pids+=($tray_pid)
    wait_for 60 bash -c "xdotool search --name '^panel\$' >/dev/null 2>&1 || ! kill -0 $tray_pid" 
    tray_ready && break
done
tray_ready || { echo "no tray"; cat "$work/trayer.log"; exit 1; }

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

# The tray menu on screen: a window of the program's that was not there before the click
# ($2, the windows then) and is no tooltip over the icon.
menu_open() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        grep -qx "$w" <<<"$2" && continue
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && continue
        return 0
    done
    return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }

fail=0
run_stage() {
    local name=$1 cfg=$2 title=$3
    local dir="$work/$name"
    mkdir -p "$dir"
    cp "$quarn" "$dir/quarn"
    [ -z "$cfg" ] || printf "$cfg" >"$dir/quarn.cfg"
    local before
    before=$(ls -li --time-style=full-iso "$dir" | grep quarn.cfg; sha1sum "$dir/quarn.cfg" 2>/dev/null)
    "$dir/quarn" >"$dir/log" 2>&1 &
    local pid=$!
    if ! wait_for 120 xdotool search --onlyvisible --pid "$pid" --name "^$title\$" >/dev/null; then
        echo "FAIL $name: the box never showed"; fail=1; kill "$pid"; return
    fi
    # Right click opens the menu; its last item, E&xit, answers to x. Each try waits for the
    # menu to be there before the key; a click that opened no menu (the icon still moving into
    # the tray) goes again.
    local icon try windows ended=0
    for try in 1 2 3; do
        if ! wait_for 120 tray_icon "$pid" >/dev/null || ! icon=$(tray_icon "$pid"); then
            echo "FAIL $name: no tray icon"; fail=1; kill "$pid"; return
        fi
        windows=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)
        # shellcheck disable=SC2086
        xdotool mousemove $icon click 3
        if wait_for 60 menu_open "$pid" "$windows"; then
            xdotool key x
            wait_for 60 ended "$pid" && ended=1
            break
        fi
        echo "try $try: the right click opened no menu, once more"
        xdotool key Escape
    done
    if [ $ended -eq 0 ]; then
        echo "FAIL $name: still running after the tray's Exit"; fail=1; kill -9 "$pid"; return
    fi
    wait "$pid" 2>/dev/null
    local after
    after=$(ls -li --time-style=full-iso "$dir" | grep quarn.cfg; sha1sum "$dir/quarn.cfg" 2>/dev/null)
    if [ "$before" != "$after" ]; then
        echo "FAIL $name: the settings file changed"; echo "$before"; echo "$after"; fail=1; return
    fi
    echo "ok $name"
}

unset_zone='\x0fQuarn:5.23-d-42\x03\x5c\x00\x00\x7f\x00\x00\x00\x01\x00\x00\x00'
run_stage restore-message "" "Quarn"
run_stage zone-message "$unset_zone" "Quarn"
exit $fail
