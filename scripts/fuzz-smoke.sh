#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in their own build directory and runs each one briefly, so they
# keep compiling and the seed corpus keeps passing. FUZZ_SECONDS per target (default 20); the build goes to
# FUZZ_BUILD_DIR (default build-fuzz/) with FUZZ_BUILD_JOBS, else BUILD_JOBS, else 6 parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
targets=(fuzz_screen_config fuzz_media_url fuzz_color_text fuzz_api_response)

if [[ ! -f "$build/build.ninja" ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELQUOR_FUZZ=ON -DVELQUOR_BUILD_BENCH=OFF
fi
cmake "$build" -DVELQUOR_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-${BUILD_JOBS:-6}}" --target "${targets[@]}"
ctest --test-dir "$build" -L fuzz --output-on-failure
