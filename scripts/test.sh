#!/usr/bin/env bash
# Builds everything (BUILD_DIR, default build/; BUILD_JOBS parallel jobs) and runs every test headless, as
# many at once as BUILD_JOBS (default: one per core, at most 8); then the fuzz smoke run in its own build
# (FUZZ_BUILD_DIR, default build-fuzz/). Installs what is missing first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

BUILD_DIR="$build" "$root/scripts/build.sh"

# Tests start their own Xvfb or use the offscreen platform; none may use a display they find.
unset DISPLAY WAYLAND_DISPLAY
cd "$build"
ctest --output-on-failure --timeout 300 -j "${BUILD_JOBS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}"

if [[ -x "$root/scripts/fuzz-smoke.sh" ]]; then
    "$root/scripts/fuzz-smoke.sh"
fi
