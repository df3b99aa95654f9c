#!/usr/bin/env bash
# Generates the short videos that the video tests and the video benchmark play, into DIR:
#   clip-1080p-a.mp4 .. clip-1080p-c.mp4   H.264/AAC, 1920x1080, 2-4 s, each its own picture
#   clip-720p.mp4, clip-480p.mp4, clip-portrait.mp4 smaller and differently shaped clips
#   clip-10s.mp4                           10 s, 640x360 (loop and end-of-video checks)
#   live/index.m3u8 + live/segment-N.ts    an HLS stream of four 1 s segments
#   clip-index-last-large.mp4              about 8 MB, its index at the end: streamed from a server that
#                                          cannot seek, it does not open
#   bad-truncated.mp4                      the first 48 KiB of a clip whose index is at its end
#   bad-not-video.mp4                      64 KiB of text under a video name
#   bad-unknown-codec.mp4                  a valid MP4 whose sample entries name no known codec
# Nothing here is committed: the files are made again whenever one is missing.
# Usage: make-test-videos.sh DIR
set -euo pipefail
dest="${1:?destination directory}"
mkdir -p "$dest/live"
if ! command -v ffmpeg >/dev/null 2>&1; then
    echo "[test-videos] ffmpeg not found" >&2
    exit 1
fi

encode() { # encode OUT SIZE SECONDS SOURCE FREQUENCY [extra ffmpeg output options...]
    local out="$1" size="$2" seconds="$3" source="$4" freq="$5"
    shift 5
    [[ -s "$dest/$out" ]] && return 0
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "$source=size=$size:rate=30" \
        -f lavfi -i "sine=frequency=$freq:sample_rate=48000" \
        -t "$seconds" -c:v libx264 -pix_fmt yuv420p -profile:v main -preset veryfast -g 30 \
        -c:a aac -b:a 64k "$@" -f mp4 "$dest/$out.part"
    mv "$dest/$out.part" "$dest/$out"
}

encode clip-1080p-a.mp4 1920x1080 3 testsrc2 440 -movflags +faststart
encode clip-1080p-b.mp4 1920x1080 2 testsrc 550 -movflags +faststart
encode clip-1080p-c.mp4 1920x1080 4 rgbtestsrc 660 -movflags +faststart
encode clip-720p.mp4 1280x720 3 testsrc 770 -movflags +faststart
encode clip-480p.mp4 854x480 5 smptebars 880 -movflags +faststart
encode clip-portrait.mp4 720x1280 3 testsrc2 990 -movflags +faststart
encode clip-10s.mp4 640x360 10 testsrc2 330 -movflags +faststart
# Index at the end on purpose: cut short, the file has no index at all.
encode clip-index-last.mp4 1280x720 3 testsrc 500
# So large (lossless) that the backend does not read on to the index but seeks to it.
encode clip-index-last-large.mp4 1280x720 4 testsrc2 520 -profile:v high444 -preset ultrafast -qp 0

if [[ ! -s "$dest/live/index.m3u8" ]]; then
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "testsrc2=size=1280x720:rate=30" \
        -f lavfi -i "sine=frequency=600:sample_rate=48000" \
        -t 4 -c:v libx264 -pix_fmt yuv420p -profile:v main -preset veryfast -g 30 -c:a aac -b:a 64k \
        -f hls -hls_time 1 -hls_list_size 0 -hls_playlist_type vod \
        -hls_segment_filename "$dest/live/segment-%d.ts" "$dest/live/index.m3u8.part"
    mv "$dest/live/index.m3u8.part" "$dest/live/index.m3u8"
fi

if [[ ! -s "$dest/bad-truncated.mp4" ]]; then
    head -c 49152 "$dest/clip-index-last.mp4" >"$dest/bad-truncated.mp4"
fi
if [[ ! -s "$dest/bad-not-video.mp4" ]]; then
    head -c 65536 < <(yes "this is a text file, not a video") >"$dest/bad-not-video.mp4" || true
fi
if [[ ! -s "$dest/bad-unknown-codec.mp4" ]]; then
    # Same length, same boxes; only the codec names of both sample entries are changed.
    LC_ALL=C perl -0777 -pe 's/avc1/qqv1/g; s/mp4a/qqa1/g' "$dest/clip-720p.mp4" >"$dest/bad-unknown-codec.mp4.part"
    mv "$dest/bad-unknown-codec.mp4.part" "$dest/bad-unknown-codec.mp4"
fi
echo "[test-videos] $dest"
