#!/usr/bin/env bash
# Renders the program's icon, resources/tallowmere.svg, into the PNG sizes
# that desktops look for (resources/icons/hicolor/). Run it after changing the
# drawing and commit the pictures; the build itself needs no SVG renderer.
# Needs rsvg-convert: apt-get install librsvg2-bin
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for size in 48 64 128 256; do
    dir="$root/resources/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$dir"
    rsvg-convert -w "$size" -h "$size" "$root/resources/tallowmere.svg" -o "$dir/tallowmere.png"
    echo "wrote ${dir#"$root/"}/tallowmere.png"
done
