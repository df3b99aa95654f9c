#!/usr/bin/env bash
# Renders the brand logo picture from its vector drawing, LOGO_SIZE pixels square (default 640). The build
# calls it with both paths, for the logo and for each size of the icon; by hand, without arguments, it
# writes assets/images/quvex_logo.png beside the drawing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
svg="${1:-$root/assets/images/quvex_logo.svg}"
png="${2:-$root/assets/images/quvex_logo.png}"
size="${LOGO_SIZE:-640}"
command -v rsvg-convert >/dev/null || { echo "render-logo: rsvg-convert missing (package librsvg2-bin)" >&2; exit 1; }
mkdir -p "$(dirname "$png")"
rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio --output "$png.tmp" "$svg"
mv "$png.tmp" "$png"
