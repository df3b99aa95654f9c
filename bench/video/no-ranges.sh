#!/usr/bin/env bash
# A playlist of one video on a server that cannot seek (the simulator's --no-ranges): how long the screen
# stays black. The clip (1080p, 20 s, its index at the end, a magenta square in the middle) is not cached
# yet, so the player streams it while the cache downloads it; streaming such a file needs a seek, which
# that server refuses. Seen from outside: the centre of the screen is read 20 times a second from launch.
# Prints when the player logged the cache miss, the failed open and the cached file, when the clip's
# picture first showed, and the seconds from the cached file to the picture.
#
#   bench/video/no-ranges.sh [--build DIR] [--duration SECONDS=40] [--display :N] [--port N] [--ranges]
#
# --ranges serves the same clip with byte ranges, for comparison. --display and --port choose the Xvfb
# display and the simulator's port (default: any free one). BENCH_SHOTS=DIR keeps the last screen, the
# samples and the player's log.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build"
seconds=40
display=""
port=0
ranges=(--no-ranges)
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --duration) seconds="$2"; shift 2 ;;
    --display) display="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --ranges) ranges=(); shift ;;
    *) echo "usage: $0 [--build DIR] [--duration SECONDS] [--display :N] [--port N] [--ranges]" >&2; exit 2 ;;
    esac
done
build="$(cd "$build" && pwd)"
[[ -x "$build/bin/velquor" && -x "$build/bin/velquor-simulator" ]] ||
    { echo "[bench] no player in $build/bin: build it first (scripts/build.sh)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/velquor-no-ranges.XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/media"
# Without +faststart: the index comes after the pictures, as many cameras and editors write it.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30" -t 20 \
    -vf "drawbox=x=iw/2-120:y=ih/2-120:w=240:h=240:color=0xFF00FF:t=fill" \
    -c:v libx264 -pix_fmt yuv420p -preset veryfast -g 30 "$work/media/clip.mp4"
cat >"$work/screen.json" <<JSON
{"screen": {"id": 1, "revision": 1, "name": "One video"},
 "layout": {"orientation": "landscape", "background_color": "#000000", "sync_interval_seconds": 5},
 "clock": {"enabled": false}, "ticker": {"enabled": false}, "emergency": {"is_active": false},
 "playlist": {"id": 1, "loop": true, "items": [
   {"id": 1, "type": "video", "title": "Clip", "duration": 10,
    "media": {"file_url": "/media/clip.mp4", "mime_type": "video/mp4"}}]}}
JSON

"$build/bin/velquor-simulator" --port "$port" --quiet --media-dir "$work/media" \
    --configuration "$work/screen.json" "${ranges[@]}" >"$work/simulator.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
    grep -q "Listening on" "$work/simulator.log" 2>/dev/null && break
    sleep 0.1
done
server="$(sed -n 's/.*Listening on \(http:[^ ]*\).*/\1/p' "$work/simulator.log" | head -1)"
[[ -n "$server" ]] || { echo "[bench] the simulator did not start" >&2; cat "$work/simulator.log" >&2; exit 1; }

# A black root window (-br): an empty screen reads as black.
if [[ -n "$display" ]]; then
    Xvfb "$display" -screen 0 1920x1080x24 -br -nolisten tcp -noreset 2>/dev/null &
    pids+=($!)
    for _ in $(seq 1 100); do [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break; sleep 0.05; done
else
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -br -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 1 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    display=":$(tr -d '\n' <"$work/display")"
fi

profile="$work/profile"
mkdir -p "$profile"/{config/Velquor/velquor/credentials,data,cache,state}
printf '{"server_base_url": {"type": "text", "value": "%s"}}\n' "$server" \
    >"$profile/config/Velquor/velquor/preferences.json"
chmod 700 "$profile/config/Velquor/velquor/credentials"
(umask 077 && printf '{"device_sanctum_token": "sim-device-token-0001"}\n' \
    >"$profile/config/Velquor/velquor/credentials/credentials.json")

t0="$(date +%s.%N)"
end="$(python3 -c "print($t0 + $seconds)")"
python3 "$root/bench/report/sampler.py" "$display" "$t0" "$end" "$work/samples.json" 20 &
sampler=$!
pids+=("$sampler")
# Each line of the player's log with the seconds since launch.
env HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
    XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/no-session-bus" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    "$build/bin/velquor" > >(python3 -u -c '
import sys, time
t0 = float(sys.argv[1])
for line in sys.stdin:
    print("%8.2f %s" % (time.time() - t0, line.rstrip()), flush=True)' "$t0" >"$work/player.log") 2>&1 &
pids+=($!)
wait "$sampler"
DISPLAY="$display" import -window root "$work/last-screen.png"

echo "[bench] one video of 20 s (1080p, index at the end), server ${ranges[*]:-with ranges}, ${seconds} s from launch"
python3 - "$work" <<'PY'
import json, re, sys
work = sys.argv[1]
def first(pattern):
    for line in open(f"{work}/player.log", encoding="utf-8", errors="replace"):
        if pattern in line:
            return float(line.split()[0]), line.split(None, 1)[1].strip()
    return None, None
samples = json.load(open(f"{work}/samples.json"))["samples"]
def magenta(c):
    return (c >> 16) & 255 > 200 and c & 255 > 200 and (c >> 8) & 255 < 80
picture = next((t for t, c in samples if magenta(c)), None)
shown = sum(1 for _, c in samples if magenta(c))
for label, pattern in [("cache miss", "Cache miss"), ("open failed", "Error initializing video"),
                       ("file cached", "Cached successfully"), ("opened from cache", "Playing video locally")]:
    at, line = first(pattern)
    print(f"  {label:18} " + (f"{at:6.2f} s  {line}" if at is not None else "never"))
print(f"  {'clip on screen':18} " + (f"{picture:6.2f} s" if picture is not None else "never") +
      f"  ({shown} of {len(samples)} samples show it)")
cached, _ = first("Cached successfully")
if cached is not None:
    print("  seconds from the cached file to the picture: " +
          (f"{picture - cached:.2f}" if picture is not None else f"never (watched {samples[-1][0] - cached:.1f} s)"))
PY
if [[ -n "${BENCH_SHOTS:-}" ]]; then
    mkdir -p "$BENCH_SHOTS"
    cp "$work/last-screen.png" "$work/samples.json" "$work/player.log" "$BENCH_SHOTS/"
fi
