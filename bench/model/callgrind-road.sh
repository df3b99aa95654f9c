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
echo "callgrind, instructions per road, inclusive, mean of $rounds rounds (M = million)"
for road in roadStoreSkipped roadStoreWritten; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$road.out" --toggle-collect="*$road*" \
        "$bench" --road-only "$rounds" >"$out/bench.txt" 2>"$out/valgrind.txt"
    callgrind_annotate --inclusive=yes --threshold=100 "$out/$road.out" >"$out/$road.txt"
    python3 - "$out/$road.txt" "$rounds" "$road" <<'PY'
import re, sys
rounds, road = int(sys.argv[2]), sys.argv[3]
total, parts = 0, {}
names = ('ApiResponse::decodeJson', 'SyncAnswer::read', 'parseScreenConfig', 'StoredConfiguration::save',
         'samePlaylist')
for line in open(sys.argv[1]):
    m = re.match(r'\s*([\d,]+) ', line)
    if not m:
        continue
    ir = int(m.group(1).replace(',', ''))
    if 'PROGRAM TOTALS' in line:
        total = ir
    for name in names:
        # The line of the function itself, not of a header inlined into it.
        if re.search(r'\.cpp:' + re.escape(name) + r'[\[(]', line) and name not in parts:
            parts[name] = ir
print(f"  {road:28} {total / rounds / 1e6:7.2f} M")
for name in names:
    print(f"    {name:26} {parts.get(name, 0) / rounds / 1e6:7.2f} M")
PY
done
