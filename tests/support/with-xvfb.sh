#!/usr/bin/env bash
# Runs a command on a private Xvfb display (1920x1080, 24 bit), started here and stopped on exit.
# XVFB_DISPLAY=N takes that display number instead of a free one the X server picks.
set -euo pipefail
size="${XVFB_SIZE:-1920x1080x24}"
if [[ -n "${DISPLAY:-}" && -z "${VELQUOR_FORCE_XVFB:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi
if [[ -n "${XVFB_DISPLAY:-}" ]]; then
    Xvfb ":$XVFB_DISPLAY" -screen 0 "$size" -nolisten tcp -noreset &
    echo "$XVFB_DISPLAY" >"${TMPDIR:-/tmp}/xvfb.$$.display"
else
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"${TMPDIR:-/tmp}/xvfb.$$.display" &
fi
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "${TMPDIR:-/tmp}/xvfb.$$.display"' EXIT
for _ in $(seq 1 100); do
    [[ -s "${TMPDIR:-/tmp}/xvfb.$$.display" ]] && break
    sleep 0.05
done
export DISPLAY=":$(tr -d '\n' < "${TMPDIR:-/tmp}/xvfb.$$.display")"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
export QT_QPA_PLATFORM=xcb
"$@"
