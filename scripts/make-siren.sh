#!/usr/bin/env bash
# Synthesises the emergency siren the player loops during an alert: a wailing tone whose pitch sweeps
# between 650 and 1250 Hz and back twice in 4 seconds, with two overtones for a horn-like edge. The
# phase returns to its start after exactly 4 seconds, so the loop joins without a click.
# The build calls it with the output path; by hand it writes build/siren.mp3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/siren.mp3}"
command -v ffmpeg >/dev/null || { echo "make-siren: ffmpeg missing (package ffmpeg)" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
# Phase of a tone at 950 + 300 sin(pi t) Hz: 2 pi 950 t - 600 cos(pi t).
tone='st(0,2*PI*950*t-600*cos(PI*t));0.55*sin(ld(0))+0.22*sin(2*ld(0))+0.1*sin(3*ld(0))'
ffmpeg -loglevel error -nostdin -y -f lavfi -i "aevalsrc='${tone}':s=44100:d=4" \
    -ac 1 -c:a libmp3lame -b:a 128k -map_metadata -1 -id3v2_version 0 -fflags +bitexact -flags:a +bitexact \
    "$out.tmp.mp3"
mv "$out.tmp.mp3" "$out"
