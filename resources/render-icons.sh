#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders the installed icons of 24 to 256 pixels from tankrel.svg (rsvg-convert,
# Debian package librsvg2-bin). The 16- and 32-pixel icons are drawn by hand,
# pixel by pixel, and are the window's icons too; they are not rendered.
# Run after changing tankrel.svg and commit the PNGs.
set -eu
cd "$(dirname "$0")"
for size in 24 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" tankrel.svg --output "tankrel$size.png"
done
