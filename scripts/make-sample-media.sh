#!/usr/bin/env bash
# Generates the simulator's sample video (5 s, 1280x720, H.264 + AAC in MP4) into DIR.
# Usage: make-sample-media.sh DIR        then: velquor-simulator --media-dir DIR
# Without ffmpeg it says so and exits 0: the simulator then serves its pictures only.
set -euo pipefail
dest="${1:?destination directory}"
out="$dest/sample-video.mp4"
mkdir -p "$dest"
if [[ -s "$out" ]]; then
    exit 0
fi
if ! command -v ffmpeg >/dev/null 2>&1; then
    echo "[sample-media] ffmpeg not found; no sample video" >&2
    exit 0
fi
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=30" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 5 -c:v libx264 -pix_fmt yuv420p -profile:v main -preset veryfast \
    -c:a aac -b:a 96k -movflags +faststart -f mp4 "$out.part"
mv "$out.part" "$out"
echo "[sample-media] $out"
