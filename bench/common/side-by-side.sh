# Pieces shared by the benchmarks that run the player and Chromium side by side, each on its own Xvfb:
# sourced by bench/overlays/run.sh and bench/report/run.sh. The caller sets `work` (a temporary
# directory, removed by the EXIT trap set here) and `size` (WIDTHxHEIGHT).
# shellcheck shell=bash

bench_pids=()
bench_cleanup() {
    for pid in "${bench_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap bench_cleanup EXIT

# Chromium comes from Debian, installed with apt when it is missing.
bench_ensure_chromium() {
    command -v chromium >/dev/null && return
    echo "[bench] installing Debian's chromium"
    local sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends chromium >/dev/null
}

# bench_start_simulator BUILD [SIMULATOR_ARGS...] -> sets bench_server (its base URL) and bench_simulator.
bench_start_simulator() {
    local build="$1"
    shift
    "$build/bin/velquor-simulator" --port 0 --quiet "$@" >"$work/simulator.log" 2>&1 &
    bench_simulator=$!
    bench_pids+=("$bench_simulator")
    for _ in $(seq 1 100); do
        grep -q "Listening on" "$work/simulator.log" 2>/dev/null && break
        sleep 0.1
    done
    bench_server="$(sed -n 's/.*Listening on \(http:[^ ]*\).*/\1/p' "$work/simulator.log" | head -1)"
    if [[ -z "$bench_server" ]]; then
        echo "[bench] the simulator did not start" >&2
        cat "$work/simulator.log" >&2
        exit 1
    fi
}

# bench_start_xvfb NAME -> sets display_NAME and xvfb_NAME. A black root window (-br), so that an
# empty screen reads as blank to the samplers.
bench_start_xvfb() {
    local name="$1" file="$work/$1.display"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -br -nolisten tcp -noreset 3>"$file" 2>/dev/null &
    local pid=$!
    bench_pids+=("$pid")
    for _ in $(seq 1 100); do [[ -s "$file" ]] && break; sleep 0.05; done
    printf -v "display_$name" ':%s' "$(tr -d '\n' <"$file")"
    printf -v "xvfb_$name" '%s' "$pid"
}

# bench_start_player BUILD NAME DISPLAY [ENV...] -> sets player_NAME. A player paired to the simulator in
# a throw-away profile: the server address and the token are seeded.
bench_start_player() {
    local build="$1" name="$2" display="$3" profile="$work/player-$2"
    shift 3
    mkdir -p "$profile"/{config/Velquor/velquor/credentials,data,cache,state}
    printf '{"server_base_url": {"type": "text", "value": "%s"}}\n' "$bench_server" \
        >"$profile/config/Velquor/velquor/preferences.json"
    chmod 700 "$profile/config/Velquor/velquor/credentials"
    (umask 077 && printf '{"device_sanctum_token": "sim-device-token-0001"}\n' \
        >"$profile/config/Velquor/velquor/credentials/credentials.json")
    env HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
        XDG_CACHE_HOME="$profile/cache" XDG_STATE_HOME="$profile/state" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$profile/no-session-bus" \
        DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@" \
        "$build/bin/velquor" >"$work/player-$name.log" 2>&1 &
    bench_pids+=($!)
    printf -v "player_$name" '%s' "$!"
}

# bench_start_chromium DISPLAY URL [FLAGS...] -> sets chromium_pid. Kiosk mode in its own profile.
bench_start_chromium() {
    local display="$1" url="$2"
    shift 2
    local flags=(--kiosk --no-first-run --disable-background-networking --disable-component-update
                 --disable-sync --user-data-dir="$work/chromium-profile" --window-position=0,0
                 --disable-features=Translate --window-size="${size%x*},${size#*x}" "$@")
    [[ $(id -u) -ne 0 ]] || flags+=(--no-sandbox)
    DISPLAY="$display" chromium "${flags[@]}" "$url" >"$work/chromium.log" 2>&1 &
    chromium_pid=$!
    bench_pids+=("$chromium_pid")
}
