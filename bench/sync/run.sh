#!/usr/bin/env bash
# Screens in step: two or more players of one synchronised group, each on its own Xvfb, paired to one
# simulator that serves the group (--sync-group), watched from outside. The centre of every screen is
# read some 500 times a second through XGetImage (bench/report/sampler.py); bench/sync/analyse.py finds
# each switch on each screen and prints how far apart the screens made it (median, 95th percentile,
# worst), for picture-to-picture switches and for switches into and out of a video, and how far apart
# the screens showed the same frames of a video.
#
#   bench/sync/run.sh [--build DIR] [--players N=2] [--seconds S=185] [--warmup S=20]
#                     [--scenario all|plain|clock-off|restart] [--display N=220] [--port P=19100]
#                     [--size WIDTHxHEIGHT=1920x1080]
#
# Scenarios: plain (every player as it is), clock-off (the last player's wall clock set 3 s ahead
# through the host's test hook VELQUOR_TEST_CLOCK_OFFSET_MS, as a display whose clock was set by hand),
# restart (the last player killed halfway through and started again 3 s later, from its own stored
# configuration and cache: it must come back at the item the others show). The playlist (18 s a loop,
# 6 switches): two pictures of 2 s, a 4 s clip in a 6 s item (it loops on the timeline), a picture of
# 2 s, a 3 s clip in a 3 s item, a picture of 3 s. Displays :N, :N+1, ... and port P must be free.
# Builds nothing; the media are made with ffmpeg once per build directory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build"
players=2
seconds=185
warmup=20
scenario=all
display=220
port=19100
size=1920x1080
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --players) players="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --warmup) warmup="$2"; shift 2 ;;
    --scenario) scenario="$2"; shift 2 ;;
    --display) display="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d' >&2; exit 2 ;;
    esac
done
build="$(cd "$build" && pwd)"
[[ -x "$build/bin/velquor" && -x "$build/bin/velquor-simulator" ]] ||
    { echo "[bench] no player in $build/bin: build it first (scripts/build.sh)" >&2; exit 1; }
[[ $players -ge 2 ]] || { echo "[bench] a group needs at least two players" >&2; exit 2; }
width="${size%x*}"
height="${size#*x}"

media="$build/bench-sync-media"
mkdir -p "$media"
picture() { # picture NAME 0xRRGGBB
    [[ -s "$media/$1.png" ]] && return
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=0x303030:s=${width}x${height}" \
        -vf "drawbox=x=iw/2-240:y=ih/2-240:w=480:h=480:color=$2:t=fill" -frames:v 1 "$media/$1.png"
}
clip() { # clip NAME SECONDS FIRST_FRAME: 25 frames a second, the frame counted in the centre square
    [[ -s "$media/$1.mp4" ]] && return
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=${width}x${height}:rate=25" \
        -f lavfi -i "color=c=black:s=16x16:r=25" -filter_complex \
        "[1:v]geq=r='mod(N+$3\,16)*16+8':g='floor((N+$3)/16)*16+8':b='248',scale=480:480:flags=neighbor[code];[0:v][code]overlay=x=(W-w)/2:y=(H-h)/2:shortest=1,format=yuv420p" \
        -t "$2" -c:v libx264 -profile:v high -preset veryfast -g 25 -movflags +faststart "$media/$1.mp4.part.mp4"
    mv "$media/$1.mp4.part.mp4" "$media/$1.mp4"
}
picture p1 0xE02020
picture p2 0x20E020
picture p3 0xE0E020
picture p4 0xE08020
clip v1 4 0
clip v2 3 128

run_scenario() { # run_scenario NAME
    local name="$1" work
    work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-sync-bench.XXXXXX")"
    local pids=()
    cat >"$work/screen.json" <<JSON
{"screen": {"revision": 1, "name": "Sync bench"}, "clock": {"enabled": false},
 "playlist": {"id": 1, "items": [
   {"id": 1, "type": "image", "duration": 2, "url": "/media/p1.png"},
   {"id": 2, "type": "image", "duration": 2, "url": "/media/p2.png"},
   {"id": 3, "type": "video", "duration": 6, "url": "/media/v1.mp4"},
   {"id": 4, "type": "image", "duration": 2, "url": "/media/p3.png"},
   {"id": 5, "type": "video", "duration": 3, "url": "/media/v2.mp4"},
   {"id": 6, "type": "image", "duration": 3, "url": "/media/p4.png"}]}}
JSON
    "$build/bin/velquor-simulator" --port "$port" --quiet --media-dir "$media" \
        --configuration "$work/screen.json" --sync-group 0 >"$work/simulator.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 1 100); do grep -q "Listening on" "$work/simulator.log" 2>/dev/null && break; sleep 0.1; done
    grep -q "Listening on" "$work/simulator.log" ||
        { echo "[bench] the simulator did not start" >&2; cat "$work/simulator.log" >&2; return 1; }
    local server="http://127.0.0.1:$port"

    local i
    for ((i = 0; i < players; i++)); do
        Xvfb ":$((display + i))" -screen 0 "${size}x24" -br -nolisten tcp -noreset >/dev/null 2>&1 &
        pids+=($!)
        local profile="$work/player-$i"
        mkdir -p "$profile"/{config/Velquor/velquor/credentials,data,cache,state}
        printf '{"server_base_url": {"type": "text", "value": "%s"}}\n' "$server" \
            >"$profile/config/Velquor/velquor/preferences.json"
        chmod 700 "$profile/config/Velquor/velquor/credentials"
        (umask 077 && printf '{"device_sanctum_token": "sim-device-token-0001"}\n' \
            >"$profile/config/Velquor/velquor/credentials/credentials.json")
    done
    sleep 1
    local t0 end
    t0="$(date +%s.%N)"
    end="$(python3 -c "print($t0 + $seconds)")"
    for ((i = 0; i < players; i++)); do
        python3 "$here/../report/sampler.py" ":$((display + i))" "$t0" "$end" "$work/samples-$i.json" 500 &
        pids+=($!)
    done
    declare -A player_pid
    start_player() { # start_player INDEX
        local index="$1" profile="$work/player-$1" extra=()
        if [[ "$name" == clock-off && $index -eq $((players - 1)) ]]; then
            extra=(VELQUOR_TEST_CLOCK_OFFSET_MS=3000)
        fi
        env HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
            XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state" \
            DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/no-session-bus" \
            DISPLAY=":$((display + index))" QT_QPA_PLATFORM=xcb "${extra[@]}" \
            "$build/bin/velquor" >>"$work/player-$index.log" 2>&1 &
        player_pid[$index]=$!
        pids+=($!)
    }
    # Started a little apart, as screens are: their heartbeats and first configurations differ.
    for ((i = 0; i < players; i++)); do start_player "$i"; sleep 1.3; done

    local restart_args=()
    if [[ "$name" == restart ]]; then
        local last=$((players - 1)) half
        half="$(python3 -c "print($t0 + $seconds / 2)")"
        sleep "$(python3 -c "import time; print(max(0, $half - time.time()))")"
        local killed_at
        killed_at="$(python3 -c "import time; print(round(time.time() - $t0, 2))")"
        kill -9 "${player_pid[$last]}" 2>/dev/null || true
        wait "${player_pid[$last]}" 2>/dev/null || true
        sleep 3
        echo "[bench] --- restarted after a kill at ${killed_at} s ---" >>"$work/player-$last.log"
        start_player "$last"
        restart_args=(--restart-at "$killed_at" --restarted "$last")
    fi
    sleep "$(python3 -c "import time; print(max(0, $end - time.time() + 1))")"
    for ((i = 0; i < players; i++)); do
        for _ in $(seq 1 50); do [[ -s "$work/samples-$i.json" ]] && break; sleep 0.2; done
    done

    local offset_note=""
    [[ "$name" != clock-off ]] || offset_note=" (player $((players - 1))'s wall clock 3 s ahead)"
    echo "[bench] scenario $name$offset_note: $players players, $size, ${seconds} s, switches counted after ${warmup} s"
    local files=()
    for ((i = 0; i < players; i++)); do files+=("$work/samples-$i.json"); done
    python3 "$here/analyse.py" "$warmup" "$((seconds - 1))" "${files[@]}" "${restart_args[@]}"
    for ((i = 0; i < players; i++)); do
        grep -h -e "\[GroupClock\]" -e "\[PlayerScreen\] Playing the timeline" "$work/player-$i.log" |
            sed "s/^/[player $i] /" | head -6
    done
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [[ -n "${BENCH_KEEP:-}" ]]; then
        echo "[bench] kept $work"
    else
        rm -rf "$work"
    fi
}

case "$scenario" in
all) for s in plain clock-off restart; do run_scenario "$s"; done ;;
plain | clock-off | restart) run_scenario "$scenario" ;;
*) echo "[bench] unknown scenario $scenario" >&2; exit 2 ;;
esac
