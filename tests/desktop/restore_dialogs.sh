#!/bin/bash
# Restore from the tray with a dialog or box open, on a real X display with a window manager and a
# tray: the dialog that was shown comes back mapped, not hidden, in front with the input, whether
# the window manager minimized it alone or with the main window. Also what the window manager is
# told about the frame of dialogs and boxes. Usage: restore_dialogs.sh <quarn>
set -uo pipefail
quarn=$(readlink -f "$1")
# shellcheck source=tests/desktop/x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
# shellcheck source=tests/support/settings_file.sh
source "$(dirname "$0")/../support/settings_file.sh"
# shellcheck source=tests/support/portable_copy.sh
source "$(dirname "$0")/../support/portable_copy.sh"

# The program's window with this title, shown or minimized.
window_named() { xdotool search --all --pid "$1" --name "^$2\$" 2>/dev/null | head -1; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
withdrawn() { ! viewable "$1" && ! iconic "$1"; }
hidden() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN; }
active() { [ "$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{print $NF}')" = "$(printf '0x%x' "$1")" ]; }
back() { viewable "$1" && ! hidden "$1" && viewable "$2" && active "$1"; }
not_viewable() { ! viewable "$1"; }
shown_named() { xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" >/dev/null 2>&1; }
box_back() { viewable "$1" && ! hidden "$1" && active "$1"; }

# Opens the tray menu and picks the item whose key is $2. A key that comes before the menu
# takes the keyboard is lost: it is pressed again while the menu stays open.
tray_menu() {
    local pid=$1 key=$2 icon menu round attempt
    icon=$(tray_icon "$pid") || return 1
    # A menu that did not take the keyboard is closed and opened again.
    for round in 1 2 3; do
        shown_windows "$pid" >"$work/before"
        # shellcheck disable=SC2086
        xdotool mousemove $icon click 3
        wait_for 30 new_menu "$pid" "$work/before" >/dev/null || continue
        menu=$(new_menu "$pid" "$work/before")
        for attempt in 1 2 3; do
            xdotool key "$key"
            wait_for 5 not_viewable "$menu" && return 0
        done
        xdotool key Escape
        wait_for 5 not_viewable "$menu" || xdotool mousemove 5 700 click 1
        wait_for 10 not_viewable "$menu"
    done
    return 1
}
tray_click() {
    local icon
    icon=$(tray_icon "$1") || return 1
    # shellcheck disable=SC2086
    xdotool mousemove $icon click 1
}

fail=0
pid=
log=
# A Quarn of its own in a folder of its own; $2 is its settings file's zone, if it has one.
start_quarn() {
    local dir="$work/$1"
    log=$dir/log
    mkdir -p "$dir"
    portable_copy "$quarn" "$dir"
    [ -z "$2" ] || write_settings "$dir/quarn.cfg" "$2"
    "$dir/quarn" >"$dir/log" 2>&1 &
    pid=$!
    pids+=($pid)
    wait_for 120 tray_icon "$pid" >/dev/null && return 0
    return 1
}
stop_quarn() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
failed() {
    echo "FAIL $*"
    what_was_seen "$pid" "$log"
    fail=1
    stop_quarn
}

main_title='QUARN: Vantimor, ver 5.23-d-42'

# $1 name, $2 tray key that opens the dialog, $3 its title, $4 what is minimized (dialog or
# main), $5 how it is restored (click, or a tray key).
run_stage() {
    local name=$1 open=$2 title=$3 minimize=$4 restore=$5
    start_quarn "$name" 1 || { failed "$name: no tray icon"; return; }
    local main dialog
    wait_for 60 shown_named "$pid" "$main_title" ||
        { failed "$name: no main window"; return; }
    main=$(window_named "$pid" "$main_title")
    tray_menu "$pid" "$open" || { failed "$name: no tray menu"; return; }
    wait_for 60 shown_named "$pid" "$title" ||
        { failed "$name: the dialog never showed"; return; }
    dialog=$(window_named "$pid" "$title")
    if [ "$minimize" = main ]; then
        xdotool windowminimize "$main"
        # Quarn goes to the tray: its main window leaves the screen and the taskbar.
        wait_for 60 withdrawn "$main" || { failed "$name: the main window stayed"; return; }
    else
        xdotool windowminimize "$dialog"
    fi
    wait_for 60 iconic "$dialog" || { failed "$name: the dialog was not minimized"; return; }
    if [ "$restore" = click ]; then
        tray_click "$pid"
    else
        tray_menu "$pid" "$restore" || { failed "$name: the tray menu did not take $restore"; return; }
    fi
    if ! wait_for 60 back "$dialog" "$main"; then
        failed "$name: the dialog did not come back in front:" \
            "dialog $(xprop -id "$dialog" WM_STATE _NET_WM_STATE | tr '\n' ' ')" \
            "main $(xwininfo -id "$main" | grep 'Map State')" \
            "$(xprop -root _NET_ACTIVE_WINDOW)"
        return
    fi
    echo "ok $name"
    stop_quarn
}

run_stage converter-minimized-click v 'Quarn: convert' dialog click
run_stage converter-main-minimized-restore v 'Quarn: convert' main r
run_stage settings-minimized-set s 'QUARN: Settings' dialog s
run_stage settings-main-minimized-click s 'QUARN: Settings' main click

# The frame the window manager is told of: a dialog of the main window, no maximize for a
# fixed size, and neither minimize nor maximize in the Motif hints.
frame_check() {
    local name=$1 window=$2 main=$3 motif functions decorations
    xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
        { echo "FAIL $name: not a dialog window"; fail=1; }
    [ "$(xprop -id "$window" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$main")" ] ||
        { echo "FAIL $name: not transient for the main window"; fail=1; }
    ! xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE ||
        { echo "FAIL $name: may be maximized"; fail=1; }
    motif=$(xprop -id "$window" _MOTIF_WM_HINTS | sed 's/.*= //')
    functions=$(echo "$motif" | cut -d, -f2)
    decorations=$(echo "$motif" | cut -d, -f3)
    # Functions: minimize 0x8, maximize 0x10; decorations: minimize 0x20, maximize 0x40.
    if [ -z "$motif" ] || (((functions & 0x19) != 0 || (decorations & 0x61) != 0)); then
        echo "FAIL $name: Motif hints offer minimize or maximize ($motif)"; fail=1
    fi
    echo "frame $name: $(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= //')"
}
# The start-up box, shown before the main window: minimized, the tray brings it back.
start_quarn startup-box "" || failed "startup-box: no tray icon"
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    if wait_for 60 shown_named "$pid" Quarn; then
        box=$(window_named "$pid" Quarn)
        frame_check "start-up box" "$box" "$(window_named "$pid" "$main_title")"
        xdotool windowminimize "$box"
        if ! wait_for 60 iconic "$box"; then
            failed "startup-box: the box was not minimized"
        else
            tray_click "$pid"
            if wait_for 60 box_back "$box"; then
                echo "ok startup-box"
                stop_quarn
            else
                failed "startup-box: the box did not come back"
            fi
        fi
    else
        failed "startup-box: the box never showed"
    fi
fi

start_quarn frames 1 || failed "frames: no tray icon"
if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    wait_for 60 shown_named "$pid" "$main_title"
    main=$(window_named "$pid" "$main_title")
    tray_menu "$pid" s
    if wait_for 60 shown_named "$pid" 'QUARN: Settings'; then
        frame_check settings "$(window_named "$pid" 'QUARN: Settings')" "$main"
        xdotool key Escape
    else
        echo "FAIL frames: no settings dialog"; fail=1
    fi
    stop_quarn
fi
exit $fail
