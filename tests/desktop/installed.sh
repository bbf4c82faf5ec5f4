#!/bin/bash
# The installed Quarn as a new user meets it, on a real X display with a window manager and a
# tray: the first start asks for a zone, the settings dialog keeps it in the user's
# configuration folder, --print reads it, and the tray's Exit ends Quarn. Started as root, Quarn
# runs as nobody. Usage: installed.sh [QUARN], /usr/bin/quarn by default.
set -uo pipefail
quarn=${1:-/usr/bin/quarn}
# shellcheck source=tests/desktop/x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"
# shellcheck source=tests/support/settings_file.sh
source "$(dirname "$0")/../support/settings_file.sh"

home="$work/home"
mkdir -p "$home/run"
chmod 700 "$home/run"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown -R nobody "$home"
    # setpriv runs the program in its own process, which keeps its id.
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
as_user() {
    "${as_user[@]}" env -u XDG_CONFIG_HOME -u DBUS_SESSION_BUS_ADDRESS HOME="$home" \
        XDG_RUNTIME_DIR="$home/run" DISPLAY="$DISPLAY" "$@"
}

fail=0
failed() { echo "FAIL $*"; fail=1; }
window_named() { xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -1; }
gone() { ! xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" >/dev/null 2>&1; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# Presses keys in the window of $1 titled $2 once it shows.
answer() {
    local pid=$1 title=$2 window
    shift 2
    wait_for 120 window_named "$pid" "$title" >/dev/null || return 1
    window=$(window_named "$pid" "$title")
    xdotool windowactivate --sync "$window" key "$@"
}

# A session bus of the user's own, as a desktop session has.
as_user dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
wait_for 30 test -s "$work/bus" || { echo "no session bus"; exit 1; }
bus=$(head -1 "$work/bus")
as_user() {
    "${as_user[@]}" env -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$home/run" \
        DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$DISPLAY" "$@"
}

# Started directly, not through the function, so that $! is Quarn's own id.
"${as_user[@]}" env -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$DISPLAY" "$quarn" >"$work/quarn.log" 2>&1 &
pid=$!
pids+=($pid)

# The first start: the box saying the settings are missing, then the one asking for a zone.
for box in missing zone; do
    answer "$pid" Quarn Return || { failed "first start: no '$box' box"; break; }
    wait_for 30 gone "$pid" Quarn
done
# The settings: the zone slider to its top, +12, and OK.
answer "$pid" 'QUARN: Settings' Home Return || failed "first start: no settings dialog"
main_title='QUARN: Vantimor, ver 5.23-d-42'
wait_for 60 window_named "$pid" "$main_title" >/dev/null || failed "no main window"

# Kept in the user's configuration folder: the executable's folder is not the user's.
cfg="$home/.config/quarn/quarn.cfg"
# Zone +12, both switches off.
write_settings "$work/expected.cfg" 12
want=$(od -An -tx1 -v "$work/expected.cfg" | tr -d ' \n')
got=$(od -An -tx1 -v "$cfg" 2>/dev/null | tr -d ' \n')
[ "$got" = "$want" ] || failed "settings file: '$got', expected '$want'"
[ ! -e "$(dirname "$quarn")/quarn.cfg" ] || failed "a settings file beside $quarn"

# --print takes that zone: the same lines as with --zone 12, not those with --zone 0.
moment=(--date 2024-02-29 --time 12:00:00)
print=$(as_user "$quarn" "${moment[@]}" --print) || failed "quarn --print failed"
given=$(as_user "$quarn" "${moment[@]}" --zone 12 --print)
other=$(as_user "$quarn" "${moment[@]}" --zone 0 --print)
[ -n "$print" ] && [ "$print" = "$given" ] && [ "$print" != "$other" ] ||
    failed "--print with the saved zone: '$print'; with --zone 12: '$given'; with 0: '$other'"

# The tray: the icon's menu, its last item Exit (x), ends Quarn with status 0.
if wait_for 60 tray_icon "$pid" >/dev/null; then
    icon=$(tray_icon "$pid")
    for try in 1 2 3; do
        shown_windows "$pid" >"$work/before"
        # shellcheck disable=SC2086
        xdotool mousemove $icon click 3
        if wait_for 30 new_menu "$pid" "$work/before" >/dev/null; then
            xdotool key x
            break
        fi
        xdotool key Escape
    done
    wait_for 60 ended "$pid" || failed "still running after the tray's Exit"
else
    failed "no tray icon"
fi
if ended "$pid"; then
    wait "$pid"
    status=$?
    [ $status -eq 0 ] || failed "Quarn ended with status $status"
else
    kill "$pid"
fi
[ $fail -eq 0 ] && echo "ok installed Quarn: first start, settings, print, tray" ||
    cat "$work/quarn.log"
exit $fail
