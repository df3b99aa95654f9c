#!/usr/bin/env bash
# The player's self-update, end to end, in a throw-away Debian 12 root: nothing is installed on this
# machine. Run as root from a clone of the repository:
#
#   tools/ota-e2e/run.sh [SCENARIO...]      scenarios: signature silent rollback helper-kill dialog
#                                           (default: all, in that order)
#
# What it does:
#   1. Makes a throw-away release key and another key (gpg in GNUPGHOMEs of the work folder, kept with
#      it so that its packages stay usable), builds the tree (a build folder of its own, no tests) with
#      the release key as packages of build N, N+1, N+3, N+4, and makes from N+1 a package of build N+2
#      whose player exits at start; each is signed with the release key (debsigs) and checked as a
#      display will check it. From N+1 it also makes N+5, unsigned, and N+6, signed by the other key.
#   2. Makes a Debian 12 root once with debootstrap (kept as the base; OTA_E2E_BASE), with the player's
#      run-time dependencies, and for each run lays a throw-away root over it (overlay).
#   3. Installs build N there with apt-get, adds the display's account "display" to velquor-update,
#      pairs its profile with the simulator, and starts Xvfb, the install helper and the player under
#      tools/ota-e2e/fake-service-manager.py, which plays systemd's part (there is no systemd in a chroot).
#   4. signature:   the simulator offers the unsigned N+5 as a silent command, then N+6 (signed by
#                   another key) through the update check, installed from the dialog; the helper
#                   refuses both (SIGNATURE_MISSING, SIGNATURE_UNTRUSTED) before it keeps anything,
#                   the player reports "failed" with the code and plays on as build N.
#      silent:      the simulator offers N+1 as a silent command; the player is killed (SIGKILL) once
#                   its download is a third through; it resumes, installs, restarts as N+1 ("completed").
#      rollback:    the simulator offers the broken N+2; the helper installs it, it never becomes ready,
#                   the helper puts N+1 back and N+1 reports "failed" with the rollback code.
#      helper-kill: the simulator offers N+3; the helper's whole process group (helper, apt-get, dpkg)
#                   is killed while dpkg unpacks, as by a power cut; the helper's next start completes
#                   or undoes the install, and a player of build N+1 or N+3 plays.
#      dialog:      the simulator offers N+4 through the update check only; xdotool opens the settings
#                   panel (Menu key, fallback PIN), starts the check and presses "بدء التحديث والتثبيت
#                   الآن" in the dialog; screenshots of each step land in the logs folder.
#   It prints the reports the simulator received and the journal lines of each scenario, and fails
#   when one of them does not end as described.
#
# Environment: OTA_E2E_WORK (default /var/tmp/velquor-ota-e2e), OTA_E2E_BASE (default $OTA_E2E_WORK/base),
# OTA_E2E_BUILD_NUMBER (N, default 5), OTA_E2E_PORT (default 18701), OTA_E2E_DISPLAY (default 170),
# BUILD_JOBS (default 6), CMAKE_ARGS.
set -euo pipefail

src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="${OTA_E2E_WORK:-/var/tmp/velquor-ota-e2e}"
base="${OTA_E2E_BASE:-$work/base}"
build="$work/build"
n="${OTA_E2E_BUILD_NUMBER:-5}"
port="${OTA_E2E_PORT:-18701}"
display="${OTA_E2E_DISPLAY:-170}"
jobs="${BUILD_JOBS:-6}"
scenarios=("$@")
[[ ${#scenarios[@]} -gt 0 ]] || scenarios=(signature silent rollback helper-kill dialog)

say() { printf '[ota-e2e] %s\n' "$*"; }
die() { say "FAILED: $*"; exit 1; }
[[ $EUID -eq 0 ]] || die "run as root (it makes a chroot)"

mkdir -p "$work/logs"
root="$work/root"
version="$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' "$src/CMakeLists.txt" | head -1)"

# --- 1. Keys and packages
for tool in gpg debsigs debsig-verify; do command -v "$tool" >/dev/null || die "$tool is needed on this machine"; done
# make_key NAME: a throw-away key whose primary key signs (what debsig-verify accepts); its fingerprint.
make_key() {
    local home="$work/keys/$1"
    if [[ ! -f "$home/fingerprint" ]]; then
        rm -rf "$home" && mkdir -p -m 700 "$home"
        GNUPGHOME="$home" gpg --batch --passphrase '' --quick-gen-key "Velquor e2e $1 <$1@velquor.example>" \
            ed25519 sign never 2>>"$work/logs/keys.log"
        GNUPGHOME="$home" gpg --with-colons --list-keys 2>>"$work/logs/keys.log" |
            awk -F: '/^fpr/ {print $10; exit}' >"$home/fingerprint"
        GNUPGHOME="$home" gpg --armor --export "$(cat "$home/fingerprint")" >"$home/public.asc" 2>>"$work/logs/keys.log"
    fi
    cat "$home/fingerprint"
}
release_key="$(make_key release)"
other_key="$(make_key other)"
# sign KEY-NAME FINGERPRINT FILE: as a company signs a release (the primary key itself: "!").
sign() { GNUPGHOME="$work/keys/$1" debsigs --sign=origin -k "$2!" "$3" 2>>"$work/logs/keys.log" || die "signing $3"; }
# gpg leaves an agent per key folder running.
stop_agents() { for home in "$work"/keys/*/; do gpgconf --homedir "$home" --kill all 2>/dev/null || true; done; }
trap stop_agents EXIT
# Packages are made with one release key: another key's are of no use.
debs="$work/debs/$release_key"
mkdir -p "$debs"
deb() { printf '%s/velquor_%s-%s_amd64.deb' "$debs" "$version" "$1"; }
# The check a display makes, with the policy and keyring the build made for the package.
verify() {
    debsig-verify --policies-dir "$build/debsig/policies" --keyrings-dir "$build/debsig/keyrings" "$1" \
        >>"$work/logs/keys.log" 2>&1 || die "$1 does not verify with the release key"
}

build_package() {
    local number="$1"
    [[ -f "$(deb "$number")" ]] && return
    say "building the package of build $number"
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQUOR_BUILD_TESTS=OFF \
        -DVELQUOR_BUILD_BENCH=OFF -DVELQUOR_BUILD_NUMBER="$number" \
        -DVELQUOR_UPDATE_SIGNING_KEY="$work/keys/release/public.asc" ${CMAKE_ARGS:-} >"$work/logs/cmake.log"
    cmake --build "$build" -j "$jobs" >"$work/logs/build.log" || die "build $number (see $work/logs/build.log)"
    (cd "$build" && rm -f velquor_*.deb && cpack >"$work/logs/cpack.log") || die "cpack"
    sign release "$release_key" "$build/velquor_${version}-${number}_amd64.deb"
    verify "$build/velquor_${version}-${number}_amd64.deb"
    cp "$build/velquor_${version}-${number}_amd64.deb" "$(deb "$number")"
}
build_package "$n"
build_package "$((n + 1))"
build_package "$((n + 3))"
build_package "$((n + 4))"
# repack NUMBER [PLAYER-SCRIPT]: N+1's package as build NUMBER (its player replaced when given), unsigned.
repack() {
    local tree
    tree="$(mktemp -d)"
    dpkg-deb -R "$(deb "$((n + 1))")" "$tree"
    sed -i "s/^Version: .*/Version: ${version}-$1/" "$tree/DEBIAN/control"
    if [[ -n "${2:-}" ]]; then
        printf '%s' "$2" >"$tree/usr/bin/velquor"
        chmod 755 "$tree/usr/bin/velquor"
        (cd "$tree" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | xargs -0 md5sum >DEBIAN/md5sums)
    fi
    dpkg-deb --root-owner-group -b "$tree" "$(deb "$1")" >/dev/null
    rm -rf "$tree"
}
broken="$(deb "$((n + 2))")"
if [[ ! -f "$broken" ]]; then
    say "making build $((n + 2)), whose player exits at start"
    repack "$((n + 2))" "$(printf '#!/bin/sh\necho "build %s: this player exits at start"\nexit 1\n' "$((n + 2))")"
    sign release "$release_key" "$broken"
    verify "$broken"
fi
unsigned="$(deb "$((n + 5))")"
foreign="$(deb "$((n + 6))")"
if [[ ! -f "$unsigned" || ! -f "$foreign" ]]; then
    say "making build $((n + 5)), unsigned, and build $((n + 6)), signed by another key"
    repack "$((n + 5))"
    repack "$((n + 6))"
    sign other "$other_key" "$foreign"
fi

# --- 2. The base root (once) and a throw-away root over it
mount_root() {
    mount -t proc proc "$root/proc"
    # The player watches the network links in /sys (the root shares this machine's network).
    mount --bind /sys "$root/sys" && mount -o remount,bind,ro "$root/sys"
    mount --bind /dev "$root/dev"
    mount -t devpts devpts "$root/dev/pts" -o newinstance,ptmxmode=0666 2>/dev/null || true
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t tmpfs tmpfs "$root/run"
    mount -t tmpfs tmpfs "$root/tmp" -o mode=1777
}
unmount_root() {
    for point in tmp run dev/shm dev/pts dev sys proc; do umount -l "$root/$point" 2>/dev/null || true; done
    umount -l "$root" 2>/dev/null || true
}
if [[ ! -x "$base/usr/bin/apt-get" ]]; then
    command -v debootstrap >/dev/null || die "debootstrap is needed once to make the base root"
    say "making the base root with debootstrap (once)"
    debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >"$work/logs/debootstrap.log"
fi
# Again when the package's dependencies change.
depends="$(dpkg-deb --field "$(deb "$n")" Depends)"
if [[ "$(cat "$base/.velquor-deps" 2>/dev/null)" != "$depends" ]]; then
    say "installing the player's run-time dependencies into the base root (once)"
    cp /etc/resolv.conf "$base/etc/resolv.conf"
    cp "$(deb "$n")" "$base/tmp/velquor.deb"
    mount -t proc proc "$base/proc"
    chroot "$base" apt-get update -qq >"$work/logs/deps.log" 2>&1 || true
    chroot "$base" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        /tmp/velquor.deb xvfb xauth >>"$work/logs/deps.log" 2>&1 || { umount "$base/proc"; die "dependencies"; }
    chroot "$base" dpkg --purge velquor >>"$work/logs/deps.log" 2>&1
    umount "$base/proc"
    rm -f "$base/tmp/velquor.deb"
    printf '%s' "$depends" >"$base/.velquor-deps"
fi

manager=""
simulator=""
cleanup() {
    stop_agents
    [[ -n "$manager" ]] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null || true
    [[ -n "$simulator" ]] && kill "$simulator" 2>/dev/null || true
    [[ -n "${xvfb:-}" ]] && kill "$xvfb" 2>/dev/null || true
    sleep 1
    unmount_root
}
trap cleanup EXIT

fresh_root() {
    unmount_root
    rm -rf "$work/upper" "$work/overlay-work"
    mkdir -p "$root" "$work/upper" "$work/overlay-work"
    mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay-work" "$root"
    mount_root
    mkdir -p "$root/root/debs"
    cp "$debs"/*.deb "$root/root/debs/"
    say "installing build $n in the root"
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "/root/debs/$(basename "$(deb "$n")")" >"$work/logs/install-$n.log" 2>&1 || die "install of build $n"
    chroot "$root" useradd --create-home --groups velquor-update display
    local profile="$root/home/display/.config/Velquor/velquor"
    mkdir -p "$profile/credentials"
    printf '{"server_base_url": {"type": "text", "value": "http://127.0.0.1:%s"}}\n' "$port" >"$profile/preferences.json"
    printf '{"device_sanctum_token": "sim-device-token-0001"}\n' >"$profile/credentials/credentials.json"
    chmod 700 "$profile/credentials" && chmod 600 "$profile/credentials/credentials.json"
    chroot "$root" chown -R display:display /home/display
    chroot "$root" Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >"$work/logs/xvfb.log" 2>&1 &
    xvfb=$!
}

installed_version() { chroot "$root" dpkg-query -W -f='${Version}' velquor 2>/dev/null || true; }

# A simple screen: a text announcement (no web page, no video in the root).
cat >"$work/screen.json" <<'JSON'
{"screen": {"id": 1, "revision": 1, "name": "Update test"},
 "layout": {"orientation": "landscape", "background_color": "#0f172a", "sync_interval_seconds": 5},
 "clock": {"enabled": true, "position": "top_left", "format": "24h", "show_date": true},
 "emergency": {"is_active": false},
 "playlist": {"id": 1, "loop": true, "items": [
   {"id": 1, "type": "announcement", "title": "Welcome", "duration": 8,
    "custom_content": {"title": "أهلاً بكم", "body": "شاشة تحدّث نفسها بنفسها.", "badge_text": "تجربة",
                       "badge_color": "#4F46E5", "icon": "info"}}]}}
JSON

start_simulator() {
    local package="$1"
    shift
    [[ -n "$simulator" ]] && kill "$simulator" 2>/dev/null && wait "$simulator" 2>/dev/null || true
    "$build/bin/velquor-simulator" --port "$port" --configuration "$work/screen.json" --release "$package" "$@" \
        >>"$work/logs/simulator-$scenario.log" 2>&1 &
    simulator=$!
    for _ in $(seq 1 50); do grep -q 'Listening on' "$work/logs/simulator-$scenario.log" 2>/dev/null && return; sleep 0.2; done
    die "the simulator did not start"
}

# One manager for the whole run: a second one would start a second player and helper.
start_manager() {
    [[ -n "$manager" ]] && return
    "$src/tools/ota-e2e/fake-service-manager.py" --root "$root" --journal "$journal" --state "$work/state" \
        --display ":$display" --ready-timeout 60 --stable 20 &
    manager=$!
}

stop_manager() {
    [[ -n "$manager" ]] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null || true
    manager=""
}

# The journal of the whole run; each scenario reads from the line where it began.
journal="$work/logs/journal.log"
: >"$journal"
mark=0
since_mark() { tail -n +"$((mark + 1))" "$1" 2>/dev/null; }

# wait_for FILE PATTERN SECONDS (the journal from the scenario's start, other files whole)
wait_for() {
    local file="$1" pattern="$2" seconds="$3"
    for _ in $(seq 1 $((seconds * 5))); do
        if [[ "$file" == "$journal" ]]; then
            since_mark "$journal" | grep -qE "$pattern" && return 0
        else
            grep -qE "$pattern" "$file" 2>/dev/null && return 0
        fi
        sleep 0.2
    done
    return 1
}

show() {
    say "reports the simulator received ($scenario):"
    grep -o 'OTA report: .*' "$work/logs/simulator-$scenario.log" | sed 's/^/    /' || true
    say "journal ($scenario), update lines:"
    since_mark "$journal" | grep -E 'systemd\[|OTA|Updater|velquor-updater|AppUpdateService|exits at start|Main\]' |
        sed 's/^/    /' >"$work/logs/journal-$scenario.txt" || true
    cat "$work/logs/journal-$scenario.txt"
}

# The operator's road: the settings panel opened with the Menu key and the fallback PIN, the update
# check, and "بدء التحديث والتثبيت الآن" in the dialog; screenshots of each step as dialog-TAG-*.png.
install_from_dialog() {
    local tag="$1"
    command -v xdotool >/dev/null || die "the dialog needs xdotool on this machine"
    for _ in $(seq 1 60); do
        [[ -f "$work/state/velquor.pid" ]] && kill -0 "$(cat "$work/state/velquor.pid")" 2>/dev/null &&
            grep -q "systemd\[1\]: Started velquor" "$journal" && break
        sleep 1
    done
    kill -0 "$(cat "$work/state/velquor.pid")" 2>/dev/null || die "no player"
    sleep 8
    x() { DISPLAY=":$display" xdotool "$@"; }
    shot() { DISPLAY=":$display" import -window root "$work/logs/dialog-$tag-$1.png"; }
    x mousemove 640 360 key Menu
    sleep 2 && shot 1-pin
    x type --delay 150 "4639"
    x key Return
    sleep 3
    # The update row is below the fold of the panel (1280x720): scroll, then its "فحص التحديث".
    x mousemove 640 400 click --repeat 10 --delay 80 5
    sleep 2 && shot 2-panel
    x mousemove 460 273 click 1
    sleep 4 && shot 3-dialog
    # The dialog's main button: the wider one, at the left end of its button row.
    x mousemove 567 530 click 1
    sleep 6 && shot 4-progress
}

spool="$root/home/display/.local/share/Velquor/velquor/signage_media_cache/update-spool/update.deb"
failures=0
fresh_root
for scenario in "${scenarios[@]}"; do
    mark=$(wc -l <"$journal")
    : >"$work/logs/simulator-$scenario.log"
    say "--- scenario $scenario, build $(installed_version) installed"
    case "$scenario" in
    silent)
        size=$(stat -c %s "$(deb "$((n + 1))")")
        # Slow enough to be caught in the middle: about 40 s for the whole package.
        start_simulator "$(deb "$((n + 1))")" --release-rate $((size / 40 + 1))
        start_manager
        wait_for "$journal" "Downloading build $((n + 1))" 120 || die "no download started"
        for _ in $(seq 1 600); do
            [[ -f "$spool" && $(stat -c %s "$spool") -gt $((size / 3)) ]] && break
            sleep 0.2
        done
        held=$(stat -c %s "$spool" 2>/dev/null || echo 0)
        say "killing the player (SIGKILL) with $held of $size bytes in the spool"
        kill -9 "$(cat "$work/state/velquor.pid")"
        wait_for "$journal" "Resuming the download of build $((n + 1)) at byte" 60 || die "the download did not resume"
        wait_for "$journal" "velquor-updater.*is the kept build now" 300 || die "build $((n + 1)) was not kept"
        show
        [[ "$(installed_version)" == "$version-$((n + 1))" ]] || { say "installed: $(installed_version)"; failures=$((failures + 1)); }
        grep -q '"stage":"completed".*"installed_version_code":'"$((n + 1))" "$work/logs/simulator-$scenario.log" ||
            { say "no completed report"; failures=$((failures + 1)); }
        ;;
    rollback)
        [[ "$(installed_version)" == "$version-$((n + 1))" ]] || die "rollback needs build $((n + 1)) installed (run silent first)"
        [[ -n "$manager" ]] || start_manager
        start_simulator "$broken"
        wait_for "$journal" "rolled back: build $((n + 2))" 400 || die "no rollback"
        wait_for "$work/logs/simulator-$scenario.log" '"stage":"failed".*ROLLBACK_NOT_READY' 120 || die "no rollback report"
        wait_for "$journal" "systemd\[1\]: Started velquor" 60 || true
        show
        [[ "$(installed_version)" == "$version-$((n + 1))" ]] || { say "installed: $(installed_version)"; failures=$((failures + 1)); }
        ;;
    helper-kill)
        before="$(installed_version)"
        [[ -n "$manager" ]] || start_manager
        start_simulator "$(deb "$((n + 3))")"
        wait_for "$journal" "Unpacking velquor \\($version-$((n + 3))\\)" 300 || die "dpkg never unpacked build $((n + 3))"
        helper_pid="$(cat "$work/state/velquor-updater.pid")"
        say "killing the install helper's process group (helper, apt-get, dpkg) while dpkg unpacks"
        kill -9 -- "-$(ps -o pgid= -p "$helper_pid" | tr -d ' ')"
        # The helper comes back (5 s) and completes or undoes; then a player plays again.
        wait_for "$journal" "velquor-updater.*(is the kept build now|rolled back:)" 400 || die "the helper did not settle"
        sleep 10
        show
        after="$(installed_version)"
        say "installed before: $before, after: $after"
        [[ "$after" == "$version-$((n + 3))" || "$after" == "$version-$((n + 1))" ]] || failures=$((failures + 1))
        # Either the player that handed the package over still plays (the install was undone) or the
        # new build was started and became ready.
        player_pid="$(cat "$work/state/velquor.pid")"
        if kill -0 "$player_pid" 2>/dev/null && wait_for "$journal" "velquor\[$player_pid\]: \[OTA (Install|Report)\]" 5; then
            say "the player (pid $player_pid) plays on"
        elif ! since_mark "$journal" | grep -q "systemd\[1\]: Started velquor"; then
            say "no player became ready"
            failures=$((failures + 1))
        fi
        ;;
    dialog)
        # The release is offered by the update check only and installed from the dialog.
        [[ -n "$manager" ]] || start_manager
        # Slow enough (about 20 s) for the dialog's progress to be seen.
        start_simulator "$(deb "$((n + 4))")" --release-dialog-only \
            --release-rate $(($(stat -c %s "$(deb "$((n + 4))")") / 20 + 1))
        install_from_dialog install
        wait_for "$journal" "velquor-updater.*build $((n + 4)) stayed up" 300 || { show; die "build $((n + 4)) not kept"; }
        show
        [[ "$(installed_version)" == "$version-$((n + 4))" ]] || { say "installed: $(installed_version)"; failures=$((failures + 1)); }
        ;;
    signature)
        # Packages the release key did not sign: refused by the helper before it keeps or installs
        # anything; the player reports the code and plays on.
        before="$(installed_version)"
        [[ -n "$manager" ]] || start_manager
        start_simulator "$unsigned"
        wait_for "$work/logs/simulator-$scenario.log" '"stage":"failed".*SIGNATURE_MISSING' 300 ||
            { show; die "the unsigned build $((n + 5)) was not refused"; }
        player_pid="$(cat "$work/state/velquor.pid")"
        start_simulator "$foreign" --release-dialog-only
        install_from_dialog refused
        wait_for "$work/logs/simulator-$scenario.log" '"stage":"failed".*SIGNATURE_UNTRUSTED' 120 ||
            { show; die "build $((n + 6)), signed by another key, was not refused"; }
        # The dialog, then the settings panel under it.
        DISPLAY=":$display" xdotool key Escape sleep 1 key Escape
        show
        say "installed before: $before, after: $(installed_version)"
        [[ "$(installed_version)" == "$before" ]] || failures=$((failures + 1))
        if [[ "$(cat "$work/state/velquor.pid")" == "$player_pid" ]] && kill -0 "$player_pid" 2>/dev/null; then
            say "the player (pid $player_pid) plays on"
        else
            say "the player did not play on"
            failures=$((failures + 1))
        fi
        kept="$(ls "$root/var/lib/velquor-updater/kept" 2>/dev/null | wc -l)"
        say "builds the helper kept: $kept"
        [[ "$kept" -eq 0 ]] || failures=$((failures + 1))
        since_mark "$journal" | grep -q "velquor-updater.*refused the package of build $((n + 5)): SIGNATURE_MISSING" ||
            failures=$((failures + 1))
        since_mark "$journal" | grep -q "velquor-updater.*refused the package of build $((n + 6)): SIGNATURE_UNTRUSTED" ||
            failures=$((failures + 1))
        ;;
    *) die "unknown scenario $scenario" ;;
    esac
done
stop_manager
[[ $failures -eq 0 ]] || die "$failures checks failed"
say "all scenarios passed: ${scenarios[*]}"
