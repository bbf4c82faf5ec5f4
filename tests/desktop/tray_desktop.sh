#!/usr/bin/env bash
# Quarn with the D-Bus tray on a real desktop: tray_desktop.sh wayland|x11 QUARN OUTDIR
# Runs tray_check.py on a private session
# bus, in a folder of its own, as an unprivileged user when started as root (sway refuses root).
# The screenshots and logs are left in OUTDIR. Exit 77 (skip) only when the desktop cannot start.
set -euo pipefail
mode=$1
quarn=$(realpath "$2")
outdir=$3
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

case $mode in
wayland) commands=(sway grim dbus-daemon python3) ;;
x11) commands=(Xvfb openbox dbus-daemon python3) ;;
*) echo "unknown desktop $mode" >&2; exit 2 ;;
esac
(source "$here/../../scripts/common.sh" && require_commands desktop "${commands[@]}") || exit 1

work=$(mktemp -d /tmp/quarn-tray.XXXXXX)
user=()
if [ "$(id -u)" -eq 0 ]; then
    user=(runuser -u nobody --)
    chown nobody "$work"
fi
chmod 755 "$work"
cleanup() {
    mkdir -p "$outdir"
    cp "$work"/*.png "$work"/*.log "$outdir"/ 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Everything the other user runs lies in the folder: the source tree may be closed to it.
cp "$here/tray_check.py" "$here/sni_watcher.py" "$here/../support/desktop_kit.py" "$work/"
# Quarn keeps its settings beside itself: a copy with a valid zone skips the first-start box.
# shellcheck source=tests/support/portable_copy.sh
source "$here/../support/portable_copy.sh"
portable_copy "$quarn" "$work"
# shellcheck source=tests/support/settings_file.sh
source "$here/../support/settings_file.sh"
write_settings "$work/quarn.cfg" 1
[ ${#user[@]} -eq 0 ] || chown nobody "$work"/*

# Quarn's clock starts at a moment the check names, so its expected texts hold on any day:
# libfaketime, where the build found it (tests/CMakeLists.txt).
faketime_lib=${QUARN_FAKETIME_LIB:-}
[ -n "$faketime_lib" ] || { echo "no QUARN_FAKETIME_LIB: install the 'test' group, configure again"; exit 1; }

status=0
# The desktop keeps the real clock even when the whole suite runs under faketime: only Quarn's
# is set, by the check.
"${user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR \
    -u LD_PRELOAD -u FAKETIME -u FAKETIME_DONT_FAKE_MONOTONIC QUARN_FAKETIME_LIB="$faketime_lib" HOME="$work" XDG_CONFIG_HOME="$work/config" \
    dbus-run-session -- /usr/bin/python3 "$work/tray_check.py" "$mode" "$work/quarn" "$work" ||
    status=$?
echo "screenshots and logs: $outdir"
exit $status
