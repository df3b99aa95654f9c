# Pieces shared by the benchmarks that run the player and Chromium side by side, each on its own Xvfb:
# sourced by bench/overlays/run.sh and bench/report/run.sh. The caller sets `work` (a temporary
# directory, removed by the EXIT trap set here) and `size` (WIDTHxHEIGHT). On a machine shared with
# others, BENCH_DISPLAYS="N N ..." gives the X display numbers to use in turn (otherwise the X server
# picks free ones) and BENCH_SIM_PORT the first port for the simulators (otherwise any free one).
# shellcheck shell=bash

bench_pids=()
bench_cleanup() {
    for pid in "${bench_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap bench_cleanup EXIT

bench_apt_install() {
    local sudo_cmd=()
    [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# Chromium comes from Debian, installed with apt when it is missing.
bench_ensure_chromium() {
    command -v chromium >/dev/null && return
    echo "[bench] installing Debian's chromium"
    bench_apt_install chromium
}

# GStreamer's X sink (ximagesink), for its own pipeline shown on a screen: Debian's gstreamer1.0-x.
bench_ensure_gstreamer_x() {
    local plugins
    plugins="$(pkg-config --variable=pluginsdir gstreamer-1.0 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/gstreamer-1.0)"
    [[ -e "$plugins/libgstximagesink.so" ]] && return
    echo "[bench] installing Debian's gstreamer1.0-x"
    bench_apt_install gstreamer1.0-x
}

# bench_start_simulator BUILD [SIMULATOR_ARGS...] -> sets bench_server (its base URL) and bench_simulator.
bench_start_simulator() {
    local build="$1"
    shift
    local port=0 log="$work/simulator-${bench_simulators:-0}.log"
    if [[ -n "${BENCH_SIM_PORT:-}" ]]; then
        port=$((BENCH_SIM_PORT + ${bench_simulators:-0}))
    fi
    bench_simulators=$((${bench_simulators:-0} + 1))
    "$build/bin/velquor-simulator" --port "$port" --quiet "$@" >"$log" 2>&1 &
    bench_simulator=$!
    bench_pids+=("$bench_simulator")
    for _ in $(seq 1 100); do
        grep -q "Listening on" "$log" 2>/dev/null && break
        sleep 0.1
    done
    bench_server="$(sed -n 's/.*Listening on \(http:[^ ]*\).*/\1/p' "$log" | head -1)"
    if [[ -z "$bench_server" ]]; then
        echo "[bench] the simulator did not start" >&2
        cat "$log" >&2
        exit 1
    fi
}

# bench_start_xvfb NAME -> sets display_NAME and xvfb_NAME. A black root window (-br), so that an
# empty screen reads as blank to the samplers.
bench_start_xvfb() {
    local name="$1" file="$work/$1.display" pid
    if [[ -n "${BENCH_DISPLAYS:-}" ]]; then
        local numbers=($BENCH_DISPLAYS) used=${bench_displays_used:-0}
        [[ $used -lt ${#numbers[@]} ]] || { echo "[bench] BENCH_DISPLAYS has too few displays" >&2; exit 1; }
        bench_displays_used=$((used + 1))
        Xvfb ":${numbers[$used]}" -screen 0 "${size}x24" -br -nolisten tcp -noreset 2>/dev/null &
        pid=$!
        echo "${numbers[$used]}" >"$file"
        for _ in $(seq 1 100); do xdpyinfo -display ":${numbers[$used]}" >/dev/null 2>&1 && break; sleep 0.05; done
        kill -0 "$pid" 2>/dev/null || { echo "[bench] display :${numbers[$used]} is taken" >&2; exit 1; }
    else
        Xvfb -displayfd 3 -screen 0 "${size}x24" -br -nolisten tcp -noreset 3>"$file" 2>/dev/null &
        pid=$!
        for _ in $(seq 1 100); do [[ -s "$file" ]] && break; sleep 0.05; done
    fi
    bench_pids+=("$pid")
    printf -v "display_$name" ':%s' "$(tr -d '\n' <"$file")"
    printf -v "xvfb_$name" '%s' "$pid"
}

# bench_seed_cache NAME URL FILE: the player NAME finds FILE in its media cache for URL, as after a
# first round (call before bench_start_player).
bench_seed_cache() {
    local dir="$work/player-$1/data/Velquor/velquor/signage_media_cache" extension="${3##*.}"
    mkdir -p "$dir"
    cp "$3" "$dir/media_$(printf '%s' "$2" | md5sum | cut -d' ' -f1).$extension"
}

# bench_start_player BUILD NAME DISPLAY [ENV...] -> sets player_NAME. A player paired to the simulator
# (the last one started) in a throw-away profile: the server address and the token are seeded.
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
