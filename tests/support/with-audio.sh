#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only output is a null sink, so players have a
# sound device on machines without one (CI, Xvfb). Without pulseaudio installed it just runs the command.
set -euo pipefail
if ! command -v pulseaudio >/dev/null 2>&1 || [[ -n "${VELQUOR_KEEP_AUDIO:-}" ]]; then
    exec "$@"
fi
runtime="$(mktemp -d "${TMPDIR:-/tmp}/velquor-audio.XXXXXX")"
socket="$runtime/pulse.sock"
HOME="$runtime" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
    -L "module-null-sink sink_name=velquor_null" >"$runtime/pulseaudio.log" 2>&1 &
pulse_pid=$!
trap 'kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 1 100); do
    [[ -S "$socket" ]] && break
    sleep 0.05
done
export PULSE_SERVER="unix:$socket"
"$@"
