#!/usr/bin/env bash
# Builds the player with AddressSanitizer and UndefinedBehaviorSanitizer in a build directory of its own
# (BUILD_DIR, default build-asan/) and runs the whole suite under them. Every error either finds ends the
# run red; so does every leak, except the third-party ones in tests/support/sanitizer/lsan-suppressions.txt
# (the build gives each test that file and its stack settings). Not part of CI: the build and the run are
# several times slower than the ordinary ones. BUILD_JOBS and TEST_JOBS choose the parallelism.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-asan}"

if [[ -f "$build/build.ninja" ]]; then
    # A build directory made without the sanitizers is turned into one.
    cmake "$build" -DVELQUOR_SANITIZE=ON >/dev/null
fi
BUILD_DIR="$build" CMAKE_ARGS="-DVELQUOR_SANITIZE=ON ${CMAKE_ARGS:-}" BUILD_JOBS="${BUILD_JOBS:-4}" \
    "$root/scripts/build.sh"

# Leaks are checked at every test's exit; undefined behaviour ends the test (the build does not recover
# from it) and shows where it came from.
export ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Tests start their own Xvfb or use the offscreen platform; none may use a display they find.
unset DISPLAY WAYLAND_DISPLAY
cd "$build"
ctest --output-on-failure -j "${TEST_JOBS:-4}"
