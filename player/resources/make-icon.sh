#!/bin/sh
# Makes orvello.png (32 × 32, 16 colours with transparency) from orvello.svg.
# Needs ImageMagick.
set -eu
cd "$(dirname "$0")"
# The picture is drawn on the pixel grid in palette colours only, so rendering it without
# antialiasing gives exactly those colours; the check below refuses anything else.
convert -background none +antialias orvello.svg -strip PNG8:orvello.png
colors=$(identify -format '%k' orvello.png)
if [ "$colors" -gt 16 ]; then
    echo "orvello.png has $colors colours, more than 16" >&2
    exit 1
fi
