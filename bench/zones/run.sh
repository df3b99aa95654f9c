#!/usr/bin/env bash
# Runs the split-screen benchmark the way its figures were taken: four 10-second 720p clips made with
# ffmpeg (as scripts/make-test-videos.sh makes its clips), a private Xvfb (OpenGL on Mesa) and a
# PulseAudio null sink; beside it, GStreamer's own four pipelines on the same clips on a second Xvfb
# (Debian's gstreamer1.0-x is installed for them when missing).
# Usage: bench/zones/run.sh BUILD_DIR [SECONDS=60] [OPENS=5] [--zones N]
# BENCH_DISPLAYS="N M": the X display numbers for the player and for GStreamer (else free ones).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?build directory}"
seconds="${2:-60}"
opens="${3:-5}"
media="$build/bench-zones-media"
mkdir -p "$media"
sources=(testsrc2 testsrc smptebars rgbtestsrc)
for i in 1 2 3 4; do
    out="$media/zone-720p-$i.mp4"
    [[ -s "$out" ]] && continue
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "${sources[$((i - 1))]}=size=1280x720:rate=30" \
        -f lavfi -i "sine=frequency=$((300 + 100 * i)):sample_rate=48000" \
        -t 10 -c:v libx264 -pix_fmt yuv420p -profile:v main -preset veryfast -g 30 \
        -c:a aac -b:a 64k -movflags +faststart -f mp4 "$out.part"
    mv "$out.part" "$out"
done
work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-zones-bench.XXXXXX")"
size=1920x1080
# shellcheck source=../common/side-by-side.sh
source "$root/bench/common/side-by-side.sh"
bench_ensure_gstreamer_x
displays=(${BENCH_DISPLAYS:-})
player_display=""
if [[ ${#displays[@]} -ge 2 ]]; then
    player_display="${displays[0]}"
    BENCH_DISPLAYS="${displays[1]}"
else
    unset BENCH_DISPLAYS
fi
bench_start_xvfb floor
unset DISPLAY
XVFB_DISPLAY="$player_display" VELQUOR_FORCE_XVFB=1 "$root/tests/support/with-audio.sh" \
    "$root/tests/support/with-xvfb.sh" \
    "$build/bench/zones/bench_zones" --media "$media" --seconds "$seconds" --opens "$opens" \
    --floor "$build/bench/floor/bench_gst_pipeline" --floor-display "$display_floor" "${@:4}" \
    2> >(grep --line-buffered -e '^\[ZoneMediaSlot\]' -e '^\[Video\]' -e '^\[floor\]' >&2 || true)
