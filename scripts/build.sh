#!/usr/bin/env bash
# Configures (once) and builds the project into BUILD_DIR (default: build/), with BUILD_JOBS parallel jobs
# (default: one per core). Given target names, builds only those. Incremental when nothing changed.
# Usage: build.sh [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-}
fi
cmake --build "$build" --parallel "${BUILD_JOBS:-$(nproc)}" ${1:+--target "$@"}
