#!/usr/bin/env bash
# PSS of the player's web pages (this process and the web engine's processes together) with one page
# shown and while two pages take turns: bench/web/run.sh BUILD_DIR [SWITCHES]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
export QML_IMPORT_PATH="$build/qml" QT_LOGGING_RULES="qt.qpa.*=false" VELQUOR_FORCE_XVFB=1
exec "$root/tests/support/with-xvfb.sh" "$build/bench/web/bench_web" "${2:-200}"
