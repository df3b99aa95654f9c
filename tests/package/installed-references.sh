#!/usr/bin/env bash
# What `cmake --install` lays out, staged in a temporary root: everything an installed file names is
# installed too (a desktop entry's Icon= and Exec=, the unit's Documentation= and ExecStart=), the icons
# have the sizes their folders say, and the manual page renders without a warning with every section.
# Usage: installed-references.sh BUILD_DIR
set -euo pipefail
build="${1:?build directory}"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

icons="$stage/usr/share/icons/hicolor"
mapfile -t entries < <(find "$stage" -name '*.desktop' | sort)
((${#entries[@]})) || fail "no desktop entry installed"
for entry in "${entries[@]}"; do
    name="${entry#"$stage"}"
    icon="$(sed -n 's/^Icon=//p' "$entry")"
    # 48x48 is the size every theme must have; the drawing serves every other size.
    [[ -n "$icon" && -s "$icons/48x48/apps/$icon.png" ]] || fail "$name: Icon=$icon has no 48x48/apps/$icon.png"
    [[ -n "$icon" && -s "$icons/scalable/apps/$icon.svg" ]] || fail "$name: Icon=$icon has no scalable/apps/$icon.svg"
    program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
    [[ -x "$stage/usr/bin/$program" ]] || fail "$name: Exec=$program is not in /usr/bin"
done
while IFS= read -r png; do
    folder="$(basename "$(dirname "$(dirname "$png")")")"
    size="$(identify -format '%wx%h' "$png")"
    [[ "$size" == "$folder" ]] || fail "${png#"$stage"} is $size"
done < <(find "$icons" -name '*.png' 2>/dev/null)

unit="$stage/usr/lib/systemd/user/velquor.service"
[[ -s "$unit" ]] || fail "no user unit /usr/lib/systemd/user/velquor.service"
program="$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")"
[[ -x "$stage/usr/bin/${program##*/}" ]] || fail "velquor.service: ExecStart=$program is not in /usr/bin"
for page in $(sed -n 's/^Documentation=//p' "$unit"); do
    [[ "$page" =~ ^man:([^\(]+)\(([0-9])\)$ ]] || { fail "velquor.service: Documentation=$page"; continue; }
    [[ -s "$stage/usr/share/man/man${BASH_REMATCH[2]}/${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.gz" ]] ||
        fail "velquor.service: Documentation=$page is not installed"
done

manual="$stage/usr/share/man/man1/velquor.1.gz"
if [[ -s "$manual" ]]; then
    # As lintian reads it: any complaint of the formatter is a fault of the page.
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)"
    [[ -z "$warnings" ]] || fail "velquor(1) renders with warnings: $warnings"
    text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manual" 2>/dev/null)"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "DEPLOYMENT SETTINGS" SYSTEMD JOURNAL \
        SIGNALS "EXIT STATUS"; do
        grep -qx "$section" <<<"$text" || fail "velquor(1) has no section $section"
    done
else
    fail "no manual page /usr/share/man/man1/velquor.1.gz"
fi

((failures == 0)) && echo "installed references resolve: ${#entries[@]} desktop entry, the unit, the manual page"
exit $((failures > 0))
