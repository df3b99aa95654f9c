#!/usr/bin/env bash
# Makes the manual page velquor(1) from its source, docs/velquor.1.md, with go-md2man: the page and its
# compressed form for the package. The build calls it with the paths and the version; by hand, without
# arguments, it writes build/docs/velquor.1 and build/docs/velquor.1.gz.
# Usage: make-manual.sh [SOURCE.md OUT.1 VERSION]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source="${1:-$root/docs/velquor.1.md}"
out="${2:-$root/build/docs/velquor.1}"
version="${3:-}"
command -v go-md2man >/dev/null || { echo "make-manual: go-md2man missing (package go-md2man)" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
# The title line's footer names the program; the page says which version it describes.
sed -e "1s/\"velquor\"/\"velquor${version:+ $version}\"/" "$source" | go-md2man > "$out.tmp"
mv "$out.tmp" "$out"
# Debian's form: the most compression, no name or time stamp inside.
gzip -9n -c "$out" > "$out.gz.tmp"
mv "$out.gz.tmp" "$out.gz"
