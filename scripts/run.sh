#!/usr/bin/env bash
# Builds the player and starts it against the bundled management-server simulator, in an isolated demo
# profile (build/demo-profile): a real installation's preferences, credentials and media cache are never
# touched. The profile is kept between runs, so a paired demo display stays paired. It builds only what the
# demo runs: the player, its library and the simulator (scripts/test.sh builds the rest).
# Without a display of yours it starts a private Xvfb: VELQUOR_DEMO_DISPLAY=N picks its number (default: the
# first free one).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
port="${VELQUOR_SIM_PORT:-8787}"

BUILD_DIR="$build" "$root/scripts/build.sh" velquor velquor-simulator

profile="$build/demo-profile"
mkdir -p "$profile"/{config,data,cache,state} "$build/demo-media"
# The sample video of the demo playlist (the simulator draws its pictures and pages itself).
"$root/scripts/make-sample-media.sh" "$build/demo-media"

"$build/bin/velquor-simulator" --port "$port" --media-dir "$build/demo-media" &
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

# The demo display is provisioned, as a fleet's displays are: it pairs itself with the simulator's
# code at its first start, with no typing. A paired demo profile keeps its pairing; its stored server
# address follows the simulator's port.
config_dir="$profile/config/Velquor/velquor"
mkdir -p "$config_dir"
pin="${VELQUOR_DEMO_PIN:-2468}"
cat > "$config_dir/provisioning.json" <<JSON
{
  "server_base_url": "http://127.0.0.1:$port",
  "pairing_code": "SC-DEMO",
  "settings_pin": "$pin"
}
JSON
chmod 600 "$config_dir/provisioning.json"
node -e '
const fs = require("fs");
const [file, url] = process.argv.slice(1);
let prefs;
try { prefs = JSON.parse(fs.readFileSync(file, "utf8")); } catch (e) { process.exit(0); }
// The store keeps every value with its type.
prefs.server_base_url = { type: "text", value: url };
fs.writeFileSync(file, JSON.stringify(prefs, null, 2));
' "$config_dir/preferences.json" "http://127.0.0.1:$port"

export HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
       XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state"
# No session bus: the demo keeps its credentials in the profile's own file, never in the user's keyring.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/no-session-bus"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    # A private Xvfb of our own, so its number can be told.
    displayfile="$(mktemp)"
    if [[ -n "${VELQUOR_DEMO_DISPLAY:-}" ]]; then
        Xvfb ":${VELQUOR_DEMO_DISPLAY#:}" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$displayfile" &
    else
        Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$displayfile" &
    fi
    xvfb=$!
    trap 'kill "$simulator" "$xvfb" 2>/dev/null || true; rm -f "$displayfile"' EXIT
    for _ in $(seq 1 100); do [[ -s "$displayfile" ]] && break; sleep 0.05; done
    [[ -s "$displayfile" ]] || { echo "[run] Xvfb did not start (display ${VELQUOR_DEMO_DISPLAY:-any} taken?)" >&2; exit 1; }
    export DISPLAY=":$(tr -d '\n' < "$displayfile")" QT_QPA_PLATFORM=xcb
    echo "[run] no display of yours: the player runs on a private Xvfb, DISPLAY=$DISPLAY (1920x1080)"
    echo "[run] look at it: import -display $DISPLAY -window root shot.png (or x11vnc -display $DISPLAY)"
else
    echo "[run] the player runs on your display ${WAYLAND_DISPLAY:-$DISPLAY}"
fi
echo "[run] it pairs itself with code SC-DEMO; settings PIN $pin (Menu key or the corner button); Ctrl-C stops it"
"$build/bin/velquor"
