#!/usr/bin/env bash
# Instructions per road of a 500-item configuration, counted by callgrind (repeatable on a loaded
# machine, unlike timings): bench/model/callgrind-road.sh [BUILD_DIR=build] [ROUNDS=10]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-10}"
bench="$build/bench/model/bench_model"
[[ -x "$bench" ]] || { echo "no $bench: build first" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
    --toggle-collect='*roadStoreSkipped*' --toggle-collect='*roadStoreWritten*' \
    "$bench" --road-only "$rounds" >"$out/bench.txt" 2>"$out/valgrind.txt"
callgrind_annotate --inclusive=yes --threshold=100 "$out/callgrind.out" >"$out/annotate.txt"
python3 - "$out/annotate.txt" "$rounds" <<'PY'
import re, sys
rounds = int(sys.argv[2])
rows = {}
for line in open(sys.argv[1]):
    m = re.match(r'\s*([\d,]+)\s+\([^)]*\)\s+\S*:(.*)$', line) or re.match(r'\s*([\d,]+)\s+\S*:(.*)$', line)
    if not m:
        continue
    ir, name = int(m.group(1).replace(',', '')), m.group(2)
    for key in ('roadStoreSkipped', 'roadStoreWritten', 'ApiResponse::decodeJson', 'SyncAnswer::read',
                'parseScreenConfig', 'StoredConfiguration::save', 'samePlaylist'):
        if key + '(' in name and key not in rows:
            rows[key] = ir
print(f"callgrind, instructions per road ({rounds} rounds of each road; the parts are summed over both)")
for key in ('roadStoreSkipped', 'roadStoreWritten'):
    print(f"  {key:28} {rows.get(key, 0) / rounds / 1e6:8.2f} M")
for key in ('ApiResponse::decodeJson', 'SyncAnswer::read', 'parseScreenConfig', 'StoredConfiguration::save',
            'samePlaylist'):
    print(f"    {key:26} {rows.get(key, 0) / (2 * rounds) / 1e6:8.2f} M")
PY
