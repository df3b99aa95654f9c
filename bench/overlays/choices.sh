#!/usr/bin/env bash
# The ticker's render choices on this machine (Mesa llvmpipe under Xvfb, 1920x1080): Qt Quick's animation
# driver against a timer at 60, 48 and 30 frames a second, the threaded and basic render loops, a layer
# for the bar, OpenGL against the software scene graph. Each variant runs alone for SECONDS and prints
# its CPU share (process and X server).
#   bench/overlays/choices.sh BUILD_DIR [SECONDS=10]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:?build directory}" && pwd)"
seconds="${2:-10}"
work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-ticker-choices.XXXXXX")"
trap 'rm -rf "$work"' EXIT
ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080" -frames:v 1 "$work/picture.jpg"

run() { # run LABEL ENV...
    local label="$1"
    shift
    local file="$work/display"
    rm -f "$file"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$file" 2>/dev/null &
    local xvfb=$!
    for _ in $(seq 1 100); do [[ -s "$file" ]] && break; sleep 0.05; done
    env DISPLAY=":$(tr -d '\n' <"$file")" QT_QPA_PLATFORM=xcb PICTURE="file://$work/picture.jpg" "$@" \
        "$build/bench/overlays/bench_scene" "$here/choices.qml" >/dev/null 2>&1 &
    local scene=$!
    sleep 3
    python3 "$here/measure.py" "$seconds" "$label=$scene" "  its Xvfb=$xvfb" | grep -v '^{'
    kill "$scene" "$xvfb" 2>/dev/null || true
    wait "$scene" "$xvfb" 2>/dev/null || true
}

run "still (no ticker)" MODE=none
run "animation driver, threaded" MODE=anim
run "animation driver, basic" MODE=anim QSG_RENDER_LOOP=basic
run "timer 60/s" MODE=timer FPS=60
run "timer 48/s" MODE=timer FPS=48
run "timer 30/s" MODE=timer FPS=30
run "timer 30/s, basic" MODE=timer FPS=30 QSG_RENDER_LOOP=basic
run "timer 30/s, layer" MODE=timer,layer FPS=30
run "software: still" MODE=none QT_QUICK_BACKEND=software
run "software: animation driver" MODE=anim QT_QUICK_BACKEND=software
run "software: timer 48/s" MODE=timer FPS=48 QT_QUICK_BACKEND=software
run "software: timer 30/s" MODE=timer FPS=30 QT_QUICK_BACKEND=software
run "software: animation, layer" MODE=anim,layer QT_QUICK_BACKEND=software
