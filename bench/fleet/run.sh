#!/usr/bin/env bash
# A thousand displays against the simulator: started together, then the server killed and, after a
# while, started again on the same port; once with exact waits and once with spread waits, printed side
# by side. About three minutes with the defaults. Builds nothing.
# Usage: bench/fleet/run.sh [BUILD_DIR=build] [--displays N] [--port P] [--start S] [--outage S]
#                           [--after S] [--fresh] [--seed N] [--keep-logs DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="build"
if [[ $# -gt 0 && "$1" != --* ]]; then
    build="$1"
    shift
fi
[[ "$build" = /* ]] || build="$root/$build"
# A connection or two per display on each side, and a thread with its wake-up descriptor per
# connection pool: more than the usual 1024 open files.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
exec "$build/bench/fleet/bench_fleet" --simulator "$build/bin/velquor-simulator" "$@"
