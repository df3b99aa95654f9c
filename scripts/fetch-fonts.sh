#!/usr/bin/env bash
# Fetches the Cairo typeface (SIL Open Font Licence) from its npm package into the given directory.
# Usage: fetch-fonts.sh DEST_DIR
set -euo pipefail
dest="${1:?destination directory}"
package="@expo-google-fonts/cairo"
version="0.4.2"
weights=(400Regular 500Medium 600SemiBold 700Bold 800ExtraBold)

stamp="$dest/.version"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$version" ]]; then
    exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package@$version" >/dev/null)
tar -xzf "$work"/*.tgz -C "$work"
mkdir -p "$dest"
for weight in "${weights[@]}"; do
    cp "$work/package/$weight/Cairo_$weight.ttf" "$dest/"
done
cp "$work/package/LICENSE_FONT" "$dest/OFL.txt"
echo "$version" > "$stamp"
echo "[setup] Cairo $version fonts in $dest"
