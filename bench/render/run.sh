#!/usr/bin/env bash
# What one screen costs to draw without a GPU: the player, paired to the simulator, showing one kind of
# playlist on its own Xvfb, measured after a warm-up: CPU share of the process tree (and of its X
# server), PSS at the end, frames drawn per second (counted from Qt's per-frame timing lines) and, with
# PSS_EVERY set, PSS every that many seconds. Each PLAYER_ENV adds one more player measured in the same
# window with that environment ("," joins several), e.g. VELQUOR_SCENE_GRAPH=opengl or
# VELQUOR_SCENE_GRAPH=software,QSG_RENDER_LOOP=threaded.
#
#   bench/render/run.sh BUILD_DIR [SECONDS=30] [PLAYLIST=picture] [PLAYER_ENV ...]
#
# PLAYLIST: picture (a 1080p picture), video (a 1080p30 H.264 clip, 10 s, looping), announcement (two
# Arabic cards of 8 s in turn), mixed (the three in turn: 8 s, 10 s, 8 s), ticker (the picture with the clock and a
# bottom ticker), zones (a picture beside a 720p video zone), switch (a 1080p and a 720p clip, 6 s
# each, in turn). With SWITCH_SAMPLES=1 the centre of each screen is sampled as often as XGetImage
# allows during the window (sample_centre.py) and black samples are counted. Pictures come from the simulator, the
# clips are made with ffmpeg once per build directory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?build directory}" && pwd)"
seconds="${2:-30}"
playlist="${3:-picture}"
shift $(( $# < 3 ? $# : 3 ))
variants=("default" "$@")
size="${SIZE:-1920x1080}"
warmup="${WARMUP_SECONDS:-12}"

media="$build/bench-render-media"
mkdir -p "$media"
make_clip() { # make_clip NAME WxH SOURCE
    [[ -s "$media/$1" ]] && return
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$3=size=$2:rate=30" \
        -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 10 -c:v libx264 -pix_fmt yuv420p \
        -profile:v high -preset veryfast -g 30 -c:a aac -b:a 96k -movflags +faststart -f mp4 "$media/$1.part"
    mv "$media/$1.part" "$media/$1"
}
make_clip clip-1080p.mp4 1920x1080 testsrc2
make_clip clip-720p.mp4 1280x720 smptebars

work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-render-bench.XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [[ -n "${KEEP_WORK:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT

picture='{"id": 1, "type": "image", "duration": 8, "url": "/media/sample-1.png"}'
video='{"id": 2, "type": "video", "duration": 10, "url": "/media/clip-1080p.mp4"}'
announcement='{"id": 3, "type": "announcement", "title": "Welcome", "duration": 8, "custom_content":
  {"title": "أهلاً بكم في المعرض الدولي للكتاب", "body": "تبدأ الجولات الإرشادية كل ساعة من البوابة الرئيسية، والقاعة الكبرى مفتوحة حتى العاشرة مساءً.",
   "badge_text": "إعلان", "badge_color": "#4F46E5", "icon": "event"}}'
zones='{"id": 4, "type": "split_screen", "duration": 3600, "custom_content": {"layout": "split_2_vertical",
  "zones": [{"id": 41, "title": "صورة", "type": "image", "url": "/media/sample-2.jpg"},
            {"id": 42, "title": "فيديو", "type": "video", "url": "/media/clip-720p.mp4"}]}}'
overlays=""
case "$playlist" in
    picture) items="${picture/\"duration\": 8/\"duration\": 3600}" ;;
    video) items="${video/\"duration\": 10/\"duration\": 3600}" ;;
    # Two cards in turn: each one's entrance, its bar and the cross-fade between them.
    announcement) items="$announcement, ${announcement/\"id\": 3/\"id\": 5}" ;;
    mixed) items="$picture, $video, $announcement" ;;
    ticker)
        items="${picture/\"duration\": 8/\"duration\": 3600}"
        overlays='"clock": {"enabled": true, "position": "top_left", "format": "24h", "show_date": true},
 "ticker": {"enabled": true, "position": "bottom", "direction": "rtl", "speed_seconds": 20, "font_size": 22,
            "text": "أهلاً بكم في المعرض الدولي للكتاب — تبدأ الجولات الإرشادية كل ساعة من البوابة الرئيسية"},' ;;
    zones) items="$zones" ;;
    # Two clips in turn, 6 s each: the video switch.
    switch) items="${video/\"duration\": 10/\"duration\": 6}, {\"id\": 6, \"type\": \"video\", \"duration\": 6, \"url\": \"/media/clip-720p.mp4\"}" ;;
    *) echo "unknown playlist $playlist" >&2; exit 2 ;;
esac
cat >"$work/screen.json" <<JSON
{"screen": {"revision": 1}, $overlays
 "playlist": {"id": 1, "items": [$items]}}
JSON
"$build/bin/velquor-simulator" --port 0 --quiet --media-dir "$media" --configuration "$work/screen.json" \
    >"$work/simulator.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    grep -q "Listening on" "$work/simulator.log" 2>/dev/null && break
    sleep 0.1
done
server="$(sed -n 's/.*Listening on \(http:[^ ]*\).*/\1/p' "$work/simulator.log" | head -1)"
[[ -n "$server" ]] || { echo "[bench] the simulator did not start" >&2; cat "$work/simulator.log" >&2; exit 1; }

# Sound goes to a null sink of a private PulseAudio when there is one, as in the other benchmarks.
start_player() { # start_player INDEX ENV -> sets player_INDEX, xvfb_INDEX, display_INDEX
    local index="$1" env_spec="$2" profile="$work/player-$1" file="$work/xvfb-$1.display"
    mkdir -p "$profile"/{config/Velquor/velquor/credentials,data,cache,state}
    printf '{"server_base_url": {"type": "text", "value": "%s"}}\n' "$server" \
        >"$profile/config/Velquor/velquor/preferences.json"
    chmod 700 "$profile/config/Velquor/velquor/credentials"
    (umask 077 && printf '{"device_sanctum_token": "sim-device-token-0001"}\n' \
        >"$profile/config/Velquor/velquor/credentials/credentials.json")
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$file" 2>/dev/null &
    pids+=($!)
    printf -v "xvfb_$index" '%s' "$!"
    for _ in $(seq 1 100); do [[ -s "$file" ]] && break; sleep 0.05; done
    printf -v "display_$index" ':%s' "$(tr -d '\n' <"$file")"
    local display_var="display_$index" extra=()
    [[ "$env_spec" == default ]] || IFS=',' read -r -a extra <<<"$env_spec"
    env HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
        XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/no-session-bus" \
        DISPLAY="${!display_var}" QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true" \
        "${extra[@]}" "$build/bin/velquor" >"$work/player-$index.log" 2>&1 &
    pids+=($!)
    printf -v "player_$index" '%s' "$!"
}
for i in "${!variants[@]}"; do start_player "$i" "${variants[$i]}"; done

echo "[bench] $playlist, $size, warm-up ${warmup} s, then ${seconds} s measured; players: ${variants[*]}"
sleep "$warmup"
frames() { grep -c -e "Frame rendered" -e "Frame prepared" "$work/player-$1.log" || true; }
declare -A before
for i in "${!variants[@]}"; do
    player_var="player_$i"
    kill -0 "${!player_var}" 2>/dev/null || { echo "[bench] player ${variants[$i]} ended:" >&2; tail "$work/player-$i.log" >&2; exit 1; }
    before[$i]="$(frames "$i")"
done

args=()
for i in "${!variants[@]}"; do
    player_var="player_$i"
    xvfb_var="xvfb_$i"
    args+=("player[${variants[$i]}]=${!player_var}" "player[${variants[$i]}]-xvfb=${!xvfb_var}")
done
python3 "$here/../overlays/measure.py" "$seconds" "${args[@]}" >"$work/measure.txt" &
measure=$!
if [[ -n "${PSS_EVERY:-}" ]]; then
    for ((t = PSS_EVERY; t <= seconds; t += PSS_EVERY)); do
        sleep "$PSS_EVERY"
        line="pss t=${t}s"
        for i in "${!variants[@]}"; do
            player_var="player_$i"
            # PSS shares library pages among the players running at once; private memory does not.
            read -r pss private < <(awk '/^Pss:/ {p += $2} /^Private_(Clean|Dirty):/ {u += $2}
                                         END {print p, u}' /proc/"${!player_var}"/smaps_rollup)
            line+="  ${variants[$i]}: PSS $((pss / 1024)) MB, private $((private / 1024)) MB"
        done
        echo "$line"
    done
fi
samplers=()
if [[ -n "${SWITCH_SAMPLES:-}" ]]; then
    for i in "${!variants[@]}"; do
        display_var="display_$i"
        python3 "$here/sample_centre.py" "${!display_var}" "$size" "$((seconds - 2))" "${variants[$i]}" &
        samplers+=($!)
    done
fi
wait "$measure" "${samplers[@]}"
cat "$work/measure.txt"
for i in "${!variants[@]}"; do
    after="$(frames "$i")"
    echo "frames player[${variants[$i]}]: $(( after - before[$i] )) in ${seconds} s" \
         "($(python3 -c "print(round(($after - ${before[$i]}) / $seconds, 1))") per second)"
    grep -m1 "\[Render\]" "$work/player-$i.log" || true
done
shots="${BENCH_SHOTS:-}"
if [[ -n "$shots" ]]; then
    mkdir -p "$shots"
    for i in "${!variants[@]}"; do
        display_var="display_$i"
        DISPLAY="${!display_var}" import -window root "$shots/$playlist-$i.png"
    done
fi
