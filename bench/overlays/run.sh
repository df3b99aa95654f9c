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

work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-overlay-bench.XXXXXX")"
# shellcheck source=../common/side-by-side.sh
source "$here/../common/side-by-side.sh"
bench_ensure_chromium

news="أهلاً بكم في المعرض الدولي للكتاب — تبدأ الجولات الإرشادية كل ساعة من البوابة الرئيسية، والقاعة الكبرى مفتوحة حتى العاشرة مساءً"

# The management server on loopback, serving the one-picture screen.
cat >"$work/screen.json" <<JSON
{"screen": {"revision": 1},
 "clock": {"enabled": true, "position": "top_left", "format": "24h", "show_date": true},
 "ticker": {"enabled": true, "position": "bottom", "direction": "rtl", "speed_seconds": 20, "font_size": 22,
            "text": "$news"},
 "playlist": {"id": 1, "items": [{"id": 1, "type": "image", "duration": 3600, "url": "/media/sample-1.png"}]}}
JSON
bench_start_simulator "$build" --configuration "$work/screen.json"
server="$bench_server"

# The same picture and fonts for the page.
mkdir -p "$work/page/fonts"
curl -sf "$server/media/sample-1.png" -o "$work/page/picture.png"
cp "$here/page.html" "$work/page/index.html"
cp "$here"/../common/overlays.{css,js} "$work/page/"
cp "$build"/third_party/cairo/*.ttf "$work/page/fonts/"

start_player() { # start_player INDEX ENV -> sets player_INDEX and xvfb_pINDEX
    local index="$1" env_spec="$2" extra=()
    bench_start_xvfb "p$index"
    local display_var="display_p$index"
    [[ "$env_spec" == default ]] || IFS=',' read -r -a extra <<<"$env_spec"
    bench_start_player "$build" "$index" "${!display_var}" "${extra[@]}"
}

for i in "${!variants[@]}"; do start_player "$i" "${variants[$i]}"; done

bench_start_xvfb chromium
encoded="$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$news")"
bench_start_chromium "$display_chromium" "file://$work/page/index.html#$encoded"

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
