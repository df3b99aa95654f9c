#!/usr/bin/env bash
# Runs the split-screen benchmark the way its figures were taken: four 10-second 720p clips made with
# ffmpeg (as scripts/make-test-videos.sh makes its clips), a private Xvfb (OpenGL on Mesa) and a
# PulseAudio null sink.
# Usage: bench/zones/run.sh BUILD_DIR [SECONDS=60] [OPENS=5] [--zones N]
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
unset DISPLAY
VELQUOR_FORCE_XVFB=1 "$root/tests/support/with-audio.sh" "$root/tests/support/with-xvfb.sh" \
    "$build/bench/zones/bench_zones" --media "$media" --seconds "$seconds" --opens "$opens" "${@:4}" \
    2> >(grep --line-buffered '^\[ZoneMediaSlot\]' >&2 || true)
