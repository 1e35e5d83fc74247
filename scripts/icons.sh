#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program's icon, resources/tallowmere.svg, into the PNG sizes
# that desktops look for (resources/icons/hicolor/), and into the Windows icon
# resources/tallowmere.ico that the .exe and its installer carry (16 to 256
# pixels, the 256 one stored as PNG). Run it after changing the drawing and
# commit the pictures; the build itself needs no SVG renderer.
# Needs rsvg-convert and icotool: apt-get install librsvg2-bin icoutils
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
for size in 48 64 128 256; do
    dir="$root/resources/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$dir"
    rsvg-convert -w "$size" -h "$size" "$root/resources/tallowmere.svg" -o "$dir/tallowmere.png"
    echo "wrote ${dir#"$root/"}/tallowmere.png"
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
small=()
for size in 16 24 32 48 64 128; do
    rsvg-convert -w "$size" -h "$size" "$root/resources/tallowmere.svg" -o "$scratch/$size.png"
    small+=("$scratch/$size.png")
done
icotool -c -o "$root/resources/tallowmere.ico" "${small[@]}" \
    --raw="$root/resources/icons/hicolor/256x256/apps/tallowmere.png"
echo "wrote resources/tallowmere.ico"
