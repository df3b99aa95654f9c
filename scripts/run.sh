#!/usr/bin/env bash
# Builds the player and starts it against the bundled management-server simulator, in an isolated demo
# profile (build/demo-profile): a real installation's preferences, credentials and media cache are never
# touched. The profile is kept between runs, so a paired demo display stays paired.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
port="${VELQUOR_SIM_PORT:-8787}"

BUILD_DIR="$build" "$root/scripts/build.sh"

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

# The demo display talks to the simulator: seed its stored server address.
prefs_dir="$profile/config/Velquor/velquor"
mkdir -p "$prefs_dir"
node -e '
const fs = require("fs");
const [file, url] = process.argv.slice(1);
let prefs = {};
try { prefs = JSON.parse(fs.readFileSync(file, "utf8")); } catch (e) {}
// The store keeps every value with its type.
prefs.server_base_url = { type: "text", value: url };
fs.writeFileSync(file, JSON.stringify(prefs, null, 2));
' "$prefs_dir/preferences.json" "http://127.0.0.1:$port"

export HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
       XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state"
# No session bus: the demo keeps its credentials in the profile's own file, never in the user's keyring.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/no-session-bus"

player=("$build/bin/velquor")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "[run] no display: starting the player on a private Xvfb (see tools/screenshot to look at it)"
    player=("$root/tests/support/with-xvfb.sh" "${player[@]}")
fi
"${player[@]}"
