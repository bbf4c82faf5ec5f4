#!/usr/bin/env bash
# Runs a Windows program under Wine as the tests need it: no display, no input, no debug
# output, the Wine prefix named by WINEPREFIX (created on first use, once, under a lock).
# QUARN_WINE_DISPLAY=own gives it an Xvfb of its own instead, for what Wine shows only on a
# display: a console's screen. Such a program wants a prefix of its own, as Wine's desktop
# process keeps the display it started with.
set -euo pipefail
: "${WINEPREFIX:?names the Wine prefix of this build}"
export WINEPREFIX WINEDEBUG=-all
# No Mono or Gecko: without them Wine asks nothing and needs no display when it makes the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
unset DISPLAY WAYLAND_DISPLAY
# Wine keeps Linux's QT_ variables from Windows programs; WINEQT_X reaches them as QT_X.
for name in ${!QT_@}; do
    export "WINE$name=${!name}"
done
# Folders (Linux paths, ':' between them) whose DLLs the program loads, as if beside it.
if [ -n "${QUARN_WINE_DLL_DIRS:-}" ]; then
    WINEPATH=
    IFS=: read -ra dll_dirs <<<"$QUARN_WINE_DLL_DIRS"
    for dir in "${dll_dirs[@]}"; do
        WINEPATH+="${WINEPATH:+;}Z:${dir//\//\\}"
    done
    export WINEPATH
fi

wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || [ ! -x /usr/lib/wine/wine64 ] || wine=/usr/lib/wine/wine64
[ -n "$wine" ] || { echo "wine_run.sh: Wine is not installed" >&2; exit 127; }

if [ "${QUARN_WINE_DISPLAY:-}" = own ]; then
    displayfd=$(mktemp)
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null; rm -f "$displayfd"' EXIT
    for _ in $(seq 300); do
        [ -s "$displayfd" ] && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$displayfd" ] || { echo "wine_run.sh: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(tr -d '\n' <"$displayfd")"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init </dev/null >/dev/null 2>&1
    ) 9>"$WINEPREFIX.lock"
fi
[ "${QUARN_WINE_DISPLAY:-}" = own ] || exec "$wine" "$@" </dev/null
status=0
"$wine" "$@" </dev/null || status=$?
# Wine's own processes leave with the display.
"$(command -v wineserver || echo /usr/lib/wine/wineserver)" -k 2>/dev/null || true
exit "$status"
