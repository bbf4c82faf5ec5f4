#!/bin/bash
# The tray's Exit while a start-up box is open, on a real X display with a window manager and a
# tray: the process ends and the settings file is as it was. Usage: tray_exit.sh <quarn>
set -uo pipefail
quarn=$(readlink -f "$1")
# shellcheck source=tests/desktop/x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
# shellcheck source=tests/support/settings_file.sh
source "$(dirname "$0")/../support/settings_file.sh"
# shellcheck source=tests/support/portable_copy.sh
source "$(dirname "$0")/../support/portable_copy.sh"

ended() { ! kill -0 "$1" 2>/dev/null; }

fail=0
run_stage() {
    local name=$1 zone=$2 title=$3
    local dir="$work/$name"
    mkdir -p "$dir"
    portable_copy "$quarn" "$dir"
    [ -z "$zone" ] || write_settings "$dir/quarn.cfg" "$zone"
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
    local icon try ended=0
    for try in 1 2 3; do
        if ! wait_for 120 tray_icon "$pid" >/dev/null || ! icon=$(tray_icon "$pid"); then
            echo "FAIL $name: no tray icon"; fail=1; kill "$pid"; return
        fi
        shown_windows "$pid" >"$work/before"
        # shellcheck disable=SC2086
        xdotool mousemove $icon click 3
        if wait_for 60 new_menu "$pid" "$work/before" >/dev/null; then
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

# No settings file; then one whose zone is unset (127).
run_stage restore-message "" "Quarn"
run_stage zone-message 127 "Quarn"
exit $fail
