#!/usr/bin/env bash
# Renders the program icon's PNGs and ICO from its SVG source (res/icons/mirrel.svg). The results are
# committed, so building never needs this; run it after editing the SVG.
# Needs rsvg-convert and ImageMagick: scripts/install-deps.sh bench
set -euo pipefail
cd "$(dirname "$0")/../res/icons"
for size in 16 32 48; do
  rsvg-convert -w "$size" -h "$size" mirrel.svg -o "mirrel-$size.png"
done
# One ICO with all three sizes: the resource IDR_MAINFRAME, from which Qt picks the fitting size.
/usr/bin/convert mirrel-16.png mirrel-32.png mirrel-48.png mirrel.ico
