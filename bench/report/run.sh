#!/usr/bin/env bash
# The player against a browser kiosk, side by side on the same playlist: a 1080p picture (8 s), a 1080p30
# H.264 clip (10 s) and an Arabic announcement (8 s), under the clock and the ticker. The player runs
# paired to the simulator, Chromium in kiosk mode shows the same items in turn as one page with a 250 ms
# cross-fade; each on its own Xvfb of the same size, in a throw-away profile. In the same run, the floor
# of the video: a second player showing the clip alone (looping, clock and ticker off, from its media
# cache) beside GStreamer's own pipelines on the same file, decoding only and decoding, converting and
# showing it (ximagesink, on an Xvfb of its own). All start at the same moment and are watched from
# outside for the whole run. Prints: first paint (the screen read until it is not a single colour), PSS
# of each process tree every 5 s, CPU over the run and from 10 s on, the switches into and out of the
# clip seen at the centre of the screen (read up to 400 times a second; the clip's centre is a magenta
# square, so the samples tell it from the other items): black samples, duration; the black samples of
# the clip playing alone (its loop seam); and the player against Chromium and its video against
# GStreamer's, as multiples. Builds nothing: it measures the build it is given.
#
#   bench/report/run.sh [--build DIR] [--duration SECONDS=60] [--size WIDTHxHEIGHT=1920x1080]
#
# BENCH_SHOTS=DIR keeps screenshots of both screens during each item (taken during the run, so the
# figures of that run include them), the centre samples and the players' logs. Chromium and GStreamer's
# X sink come from Debian (installed with apt when missing). BENCH_DISPLAYS and BENCH_SIM_PORT: see
# bench/common/side-by-side.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build"
seconds=60
size=1920x1080
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --duration) seconds="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--duration SECONDS] [--size WIDTHxHEIGHT]" >&2; exit 2 ;;
    esac
done
build="$(cd "$build" && pwd)"
[[ -x "$build/bin/velquor" && -x "$build/bin/velquor-simulator" ]] ||
    { echo "[bench] no player in $build/bin: build it first (scripts/build.sh)" >&2; exit 1; }
floor="$build/bench/floor/bench_gst_pipeline"
[[ -x "$floor" ]] || { echo "[bench] no $floor: build the benchmarks (VELQUOR_BUILD_BENCH)" >&2; exit 1; }
width="${size%x*}"
height="${size#*x}"

work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-report-bench.XXXXXX")"
# shellcheck source=../common/side-by-side.sh
source "$here/../common/side-by-side.sh"
bench_ensure_chromium
bench_ensure_gstreamer_x

# The clip: moving test pictures with a magenta square in the middle, no sound (no sound server here).
mkdir -p "$work/media" "$work/page/fonts"
ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=${width}x${height}:rate=30" -t 10 \
    -vf "drawbox=x=iw/2-120:y=ih/2-120:w=240:h=240:color=0xFF00FF:t=fill" \
    -c:v libx264 -pix_fmt yuv420p -profile:v high -preset veryfast -g 30 -movflags +faststart \
    "$work/media/report-clip.mp4"

news="أهلاً بكم في المعرض الدولي للكتاب — تبدأ الجولات الإرشادية كل ساعة من البوابة الرئيسية، والقاعة الكبرى مفتوحة حتى العاشرة مساءً"
# The picture is the simulator's own first sample; the announcement is its demo announcement.
cat >"$work/screen.json" <<JSON
{"screen": {"id": 1, "revision": 1, "name": "Report"},
 "layout": {"orientation": "landscape", "background_color": "#0f172a", "sync_interval_seconds": 5},
 "clock": {"enabled": true, "position": "top_left", "format": "24h", "show_date": true},
 "ticker": {"enabled": true, "position": "bottom", "direction": "rtl", "speed_seconds": 20, "font_size": 22,
            "text": "$news"},
 "emergency": {"is_active": false},
 "playlist": {"id": 1, "loop": true, "items": [
   {"id": 1, "type": "image", "title": "Picture", "duration": 8,
    "media": {"file_url": "/media/sample-1.png", "mime_type": "image/png"}},
   {"id": 2, "type": "video", "title": "Clip", "duration": 10,
    "media": {"file_url": "/media/report-clip.mp4", "mime_type": "video/mp4"}},
   {"id": 3, "type": "announcement", "title": "Welcome", "duration": 8,
    "custom_content": {"title": "أهلاً بكم", "body": "هذا عرض تجريبي يقدّمه محاكي خادم الإدارة على هذا الجهاز.",
                       "badge_text": "إعلان وتنبيه", "badge_color": "#4F46E5", "icon": "info"}}]}}
JSON
bench_start_simulator "$build" --media-dir "$work/media" --configuration "$work/screen.json"
server_main="$bench_server"

# The clip alone, for the floor: one item that loops for the whole run, nothing drawn over it.
cat >"$work/video.json" <<JSON
{"screen": {"id": 2, "revision": 1, "name": "Video"},
 "layout": {"orientation": "landscape", "background_color": "#000000", "sync_interval_seconds": 5},
 "clock": {"enabled": false}, "ticker": {"enabled": false}, "emergency": {"is_active": false},
 "playlist": {"id": 2, "loop": true, "items": [
   {"id": 2, "type": "video", "title": "Clip", "duration": 3600,
    "media": {"file_url": "/media/report-clip.mp4", "mime_type": "video/mp4"}}]}}
JSON
bench_start_simulator "$build" --media-dir "$work/media" --configuration "$work/video.json"
server_video="$bench_server"
bench_server="$server_main"

# The same files and fonts for the page.
curl -sf "$bench_server/media/sample-1.png" -o "$work/page/picture.png"
cp "$work/media/report-clip.mp4" "$work/page/video.mp4"
cp "$here/page.html" "$work/page/index.html"
cp "$here"/../common/overlays.{css,js} "$work/page/"
cp "$build"/third_party/cairo/*.ttf "$work/page/fonts/"
encoded="$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$news")"

bench_start_xvfb player
bench_start_xvfb chromium
bench_start_xvfb video
bench_start_xvfb gst

clip="$work/media/report-clip.mp4"
decode="filesrc location=$clip ! qtdemux ! h264parse ! avdec_h264 max-threads=4"

t0="$(date +%s.%N)"
end="$(python3 -c "print($t0 + $seconds)")"
for name in player chromium video; do
    display_var="display_$name"
    python3 "$here/sampler.py" "${!display_var}" "$t0" "$end" "$work/samples-$name.json" 400 &
    bench_pids+=($!)
done
bench_start_player "$build" main "$display_player"
bench_start_chromium "$display_chromium" "file://$work/page/index.html#$encoded" \
    --autoplay-policy=no-user-gesture-required
# The clip alone comes from the player's cache, as GStreamer reads it from the file.
bench_server="$server_video"
bench_seed_cache video "$server_video/media/report-clip.mp4" "$clip"
bench_start_player "$build" video "$display_video"
"$floor" "$seconds" "$decode ! fakesink sync=true" >"$work/gst-decode.log" 2>&1 &
gst_decode=$!
bench_pids+=("$gst_decode")
DISPLAY="$display_gst" "$floor" "$seconds" "$decode ! videoconvert ! ximagesink" >"$work/gst-show.log" 2>&1 &
gst_show=$!
bench_pids+=("$gst_show")
echo "[bench] $size, ${seconds} s from launch; player $build/bin/velquor, $(chromium --version 2>/dev/null)"

shots="${BENCH_SHOTS:-}"
if [[ -n "$shots" ]]; then
    mkdir -p "$shots"
    (for at in 6 15 24; do
        [[ $at -lt $seconds ]] || break
        sleep "$(python3 -c "import time; print(max(0, $t0 + $at - time.time()))")"
        DISPLAY="$display_player" import -window root "$shots/player-${at}s.png"
        DISPLAY="$display_chromium" import -window root "$shots/chromium-${at}s.png"
        DISPLAY="$display_video" import -window root "$shots/video-alone-${at}s.png"
    done) &
    bench_pids+=($!)
fi

python3 "$here/report.py" "$t0" "$end" "$work" "player=$player_main,$xvfb_player" \
    "chromium=$chromium_pid,$xvfb_chromium" "video=$player_video,$xvfb_video" "gst-decode=$gst_decode,0" \
    "gst-show=$gst_show,$xvfb_gst"
[[ -z "$shots" ]] || cp "$work"/samples-*.json "$work"/player-*.log "$shots/"
for name in main video; do
    pid_var="player_$name"
    kill -0 "${!pid_var}" 2>/dev/null || { echo "[bench] the player $name ended early:" >&2; tail "$work/player-$name.log" >&2; }
    if grep -q -e "Error" "$work/player-$name.log"; then
        echo "[bench] the player $name logged errors:"
        grep -e "Error" "$work/player-$name.log" | sort | uniq -c | head -5
    fi
    grep -m1 -e "Playing video locally" -e "Pre-warmed video ready (from local cache)" "$work/player-$name.log" \
        >/dev/null || echo "[bench] the player $name never played the clip from its cache"
done
for name in decode show; do
    [[ ! -s "$work/gst-$name.log" ]] || { echo "[bench] GStreamer's $name pipeline said:"; head -3 "$work/gst-$name.log"; }
done
