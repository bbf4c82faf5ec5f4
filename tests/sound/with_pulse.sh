#!/usr/bin/env bash
# Runs a test program against a PulseAudio server of its own: a private runtime folder, one
# null sink, no idle exit, no system instance (root too). The program finds it by PULSE_SERVER.
set -euo pipefail
dir=$(mktemp -d)
server=
cleanup() {
    # A server a failed test left stopped must run again to end.
    [ -z "$server" ] || { kill -CONT "$server" 2>/dev/null; kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; } || true
    rm -rf "$dir"
}
trap cleanup EXIT
export HOME=$dir XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir/pulse
# Never start or find another server: no autospawn, no cookie, the socket named.
printf 'autospawn = no\n' > "$dir/client.conf"
export PULSE_CLIENTCONFIG=$dir/client.conf PULSE_SERVER=unix:$dir/native
pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disallow-exit \
    --disallow-module-loading --use-pid-file=no --log-target=file:"$dir/server.log" \
    -L module-null-sink -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" &
server=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    kill -0 "$server" 2>/dev/null || { cat "$dir/server.log"; exit 1; }
    sleep 0.1
done
pactl info >/dev/null || { echo "PulseAudio did not come up"; cat "$dir/server.log"; exit 1; }
# A test may stop the server for a while to stall it.
export QUARN_PULSE_PID=$server
"$@"
