#!/bin/bash
# Renders the PNG sizes of the application icon and the toolbar pictures. The PNGs are
# committed, so a build needs no converter; run this again after changing an SVG (needs
# rsvg-convert, Debian librsvg2-bin).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# Up to 24 px the full drawing turns to mush, so those sizes come from the pixel-grid variant.
for size in 16 22 24; do
    rsvg-convert --width "$size" --height "$size" quarn-small.svg --output "quarn-$size.png"
done
for size in 32 48 64; do
    rsvg-convert --width "$size" --height "$size" quarn.svg --output "quarn-$size.png"
done

# The toolbar's pictures at its size, 16, and at twice that for a doubled screen.
for svg in toolbar/*.svg; do
    for size in 16 32; do
        rsvg-convert --width "$size" --height "$size" "$svg" --output "${svg%.svg}-$size.png"
    done
done

# Unfiltered rows in stored deflate blocks: quick to decode.
./store-png.py quarn-{16,22,24,32,48,64}.png toolbar/*.png

# Larger sizes for software centres and the desktop's launchers, installed only: compressed as
# usual, since Quarn itself never draws them.
for size in 128 256; do
    rsvg-convert --width "$size" --height "$size" quarn.svg --output "quarn-$size.png"
done
