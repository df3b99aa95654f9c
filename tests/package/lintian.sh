#!/usr/bin/env bash
# Makes the Debian package of the build (into a temporary folder) and runs lintian on it: any error or
# warning fails. Kept warnings carry their reason in packaging/debian/lintian-overrides.
# Usage: lintian.sh BUILD_DIR
set -euo pipefail
build="${1:?build directory}"
command -v lintian >/dev/null || { echo "lintian missing (package lintian; scripts/setup.sh installs it)"; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
deb="$(ls "$out"/velquor_*.deb)"
echo "lintian on ${deb##*/}"
# Overridden tags are shown (with their reason) and do not count; an error or a warning does.
report="$(lintian --fail-on none --show-overrides "$deb" 2>&1 | grep -v "^running with root privileges" || true)"
[[ -n "$report" ]] && echo "$report"
if grep -q '^[EW]: ' <<<"$report"; then
    exit 1
fi
echo "no error, no warning"
