#!/bin/sh
# Makes the icons of the hicolor sizes from the programs' 32 x 32 pictures (made from their SVG
# by player/resources/make-icon.sh and drawn on that pixel grid): whole multiples are enlarged
# pixel for pixel, so they stay sharp; the other sizes are resampled from the 256 px picture.
# Needs ImageMagick. The PNGs are kept in the tree, so that building needs neither.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$here/../..
for entry in org.orvello.Orvello:player/resources/orvello.png org.orvello.Kardo:editor/resources/kardo.png; do
    id=${entry%%:*}
    source=$top/${entry#*:}
    for size in 16 22 24 48 64 128 256; do
        mkdir -p "$here/${size}x${size}"
        out=$here/${size}x${size}/$id.png
        if [ $((size % 32)) -eq 0 ]; then
            convert "$source" -filter point -resize "${size}x${size}" -strip "PNG32:$out"
        else
            convert "$source" -filter point -resize 256x256 -filter Lanczos \
                -resize "${size}x${size}" -strip "PNG32:$out"
        fi
    done
done
