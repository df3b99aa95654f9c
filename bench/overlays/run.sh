#!/usr/bin/env bash
# Cost of the overlays without a GPU: the player showing one picture with the clock and a bottom ticker,
# and Chromium in kiosk mode showing the same page (the same picture, a clock updated every second, a
# CSS-animated ticker at the same speed), side by side, each on its own Xvfb of the same size (Mesa
# llvmpipe for the player's OpenGL, Chromium's own software compositing). After a warm-up both are
# measured over the same window: CPU share of the process tree (and of its X server), PSS, the ratio.
#
#   bench/overlays/run.sh BUILD_DIR [SECONDS=60] [WIDTHxHEIGHT=1920x1080] [PLAYER_ENV ...]
#
# Each PLAYER_ENV adds one more player measured in the same window with that environment, to compare
# the render choices, e.g. QSG_RENDER_LOOP=basic or QT_QUICK_BACKEND=software ("," joins several).
# Chromium comes from Debian (installed with apt when missing).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:?build directory}" && pwd)"
seconds="${2:-60}"
size="${3:-1920x1080}"
shift $(( $# < 3 ? $# : 3 ))
variants=("default" "$@")
width="${size%x*}"
height="${size#*x}"
warmup="${WARMUP_SECONDS:-15}"

if ! command -v chromium >/dev/null; then
    echo "[bench] installing Debian's chromium"
    sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends chromium >/dev/null
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-overlay-bench.XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

news="أهلاً بكم في المعرض الدولي للكتاب — تبدأ الجولات الإرشادية كل ساعة من البوابة الرئيسية، والقاعة الكبرى مفتوحة حتى العاشرة مساءً"

# The management server on loopback, serving the one-picture screen.
cat >"$work/screen.json" <<JSON
{"screen": {"revision": 1},
 "clock": {"enabled": true, "position": "top_left", "format": "24h", "show_date": true},
 "ticker": {"enabled": true, "position": "bottom", "direction": "rtl", "speed_seconds": 20, "font_size": 22,
            "text": "$news"},
 "playlist": {"id": 1, "items": [{"id": 1, "type": "image", "duration": 3600, "url": "/media/sample-1.png"}]}}
JSON
"$build/bin/velquor-simulator" --port 0 --quiet --configuration "$work/screen.json" >"$work/simulator.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    grep -q "Listening on" "$work/simulator.log" 2>/dev/null && break
    sleep 0.1
done
server="$(sed -n 's/.*Listening on \(http:[^ ]*\).*/\1/p' "$work/simulator.log" | head -1)"
[[ -n "$server" ]] || { echo "[bench] the simulator did not start" >&2; cat "$work/simulator.log" >&2; exit 1; }

# The same picture and fonts for the page.
mkdir -p "$work/page/fonts"
curl -sf "$server/media/sample-1.png" -o "$work/page/picture.png"
cp "$here/page.html" "$work/page/index.html"
cp "$build"/third_party/cairo/*.ttf "$work/page/fonts/"

start_xvfb() { # start_xvfb NAME -> sets display_NAME, xvfb_NAME
    local name="$1" file="$work/$1.display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$file" 2>/dev/null &
    local pid=$!
    pids+=("$pid")
    for _ in $(seq 1 100); do [[ -s "$file" ]] && break; sleep 0.05; done
    printf -v "display_$name" ':%s' "$(tr -d '\n' <"$file")"
    printf -v "xvfb_$name" '%s' "$pid"
}

# A paired player in a throw-away profile: the server address and the token are seeded.
start_player() { # start_player INDEX ENV -> sets player_INDEX
    local index="$1" env_spec="$2" profile="$work/player-$1"
    mkdir -p "$profile"/{config/Velquor/velquor/credentials,data,cache,state}
    printf '{"server_base_url": {"type": "text", "value": "%s"}}\n' "$server" \
        >"$profile/config/Velquor/velquor/preferences.json"
    chmod 700 "$profile/config/Velquor/velquor/credentials"
    (umask 077 && printf '{"device_sanctum_token": "sim-device-token-0001"}\n' \
        >"$profile/config/Velquor/velquor/credentials/credentials.json")
    start_xvfb "p$index"
    local display_var="display_p$index" extra=()
    [[ "$env_spec" == default ]] || IFS=',' read -r -a extra <<<"$env_spec"
    env HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
        XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/no-session-bus" \
        DISPLAY="${!display_var}" QT_QPA_PLATFORM=xcb "${extra[@]}" \
        "$build/bin/velquor" >"$work/player-$index.log" 2>&1 &
    pids+=($!)
    printf -v "player_$index" '%s' "$!"
}

for i in "${!variants[@]}"; do start_player "$i" "${variants[$i]}"; done

start_xvfb chromium
chromium_flags=(--kiosk --no-first-run --disable-background-networking --disable-component-update
                --disable-sync --user-data-dir="$work/chromium-profile" --window-position=0,0
                --disable-features=Translate
                --window-size="$width,$height")
[[ $(id -u) -ne 0 ]] || chromium_flags+=(--no-sandbox)
encoded="$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$news")"
DISPLAY="$display_chromium" chromium "${chromium_flags[@]}" "file://$work/page/index.html#$encoded" \
    >"$work/chromium.log" 2>&1 &
pids+=($!)
chromium_pid=$!

echo "[bench] $size, warm-up ${warmup} s, then ${seconds} s measured; players: ${variants[*]}"
sleep "$warmup"
for i in "${!variants[@]}"; do
    player_var="player_$i"
    kill -0 "${!player_var}" 2>/dev/null || { echo "[bench] player ${variants[$i]} ended:" >&2; tail "$work/player-$i.log" >&2; exit 1; }
done
grep -q "\[SignageNetworkImage\] Error" "$work"/player-*.log && echo "[bench] warning: a player could not load the picture"

# Screenshots at the start of the window, to see that each shows what it should.
shots="${BENCH_SHOTS:-}"
if [[ -n "$shots" ]]; then
    mkdir -p "$shots"
    DISPLAY="$display_chromium" import -window root "$shots/chromium-$size.png"
    for i in "${!variants[@]}"; do
        display_var="display_p$i"
        DISPLAY="${!display_var}" import -window root "$shots/player-$i-$size.png"
    done
fi

args=("chromium=$chromium_pid" "chromium-xvfb=$xvfb_chromium")
for i in "${!variants[@]}"; do
    player_var="player_$i"
    xvfb_var="xvfb_p$i"
    args+=("player[${variants[$i]}]=${!player_var}" "player[${variants[$i]}]-xvfb=${!xvfb_var}")
done
python3 "$here/measure.py" "$seconds" "${args[@]}" | tee "$work/result.txt"

python3 - "$work/result.txt" <<'PY'
import json, sys
lines = open(sys.argv[1]).read().splitlines()
r = json.loads(lines[-1])
chromium = r["chromium"]["cpu_cores"]
chromium_all = chromium + r["chromium-xvfb"]["cpu_cores"]
for name, v in r.items():
    if not name.startswith("player[") or name.endswith("-xvfb"):
        continue
    player_all = v["cpu_cores"] + r[name + "-xvfb"]["cpu_cores"]
    print(f"ratio {name}: CPU {v['cpu_cores'] / chromium:.2f} of Chromium's "
          f"({player_all / chromium_all:.2f} with each one's X server), "
          f"PSS {v['pss_mb'] / r['chromium']['pss_mb']:.2f} of Chromium's")
PY
