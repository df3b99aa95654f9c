#!/usr/bin/env bash
# Runs the video benchmark the way its figures were taken: on a private Xvfb (OpenGL on Mesa) with a
# PulseAudio null sink, GStreamer first, then the FFmpeg backend for comparison.
# Usage: bench/video/run.sh BUILD_DIR [TRANSITIONS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?build directory}"
transitions="${2:-500}"
media="$build/test-videos"
"$root/scripts/make-test-videos.sh" "$media" >/dev/null
unset DISPLAY
run() { # run BACKEND ARGS...
    local backend="$1"
    shift
    echo "--- $backend $*"
    QT_MEDIA_BACKEND="$backend" "$root/tests/support/with-audio.sh" "$root/tests/support/with-xvfb.sh" \
        "$build/bench/video/bench_video" --media "$media" "$@" 2>/dev/null | grep -v -e '^$' -e '^backend' || true
}
run gstreamer --mode app --transitions "$transitions" --item-ms 1000
run gstreamer --mode app --transitions 120 --item-ms 2000
run gstreamer --mode app-no-reuse,app-cold,app-one-view --transitions 150 --item-ms 1000
run gstreamer --relay --mode cold,prewarm --transitions 100 --item-ms 700
run gstreamer --relay --mode loop,cpu --seconds 10
run gstreamer --relay --mode churn --transitions 300
run gstreamer --mode app --transitions 150 --item-ms 1000 --default-allocator
run gstreamer --relay --mode cpu --seconds 10 --default-allocator
run ffmpeg --mode app,app-cold --transitions 150 --item-ms 1000
run ffmpeg --relay --mode loop,cpu --seconds 10
