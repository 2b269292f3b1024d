#!/usr/bin/env bash
# Draws the program's built-in pictures with ImageMagick and writes them beside setup.rc:
#   setup.ico      icon 1, the setup's header icon (16 to 256 px)
#   remove.ico     icon 2, the removal's header icon (the same box with a red minus badge)
#   finish.bmp     the finish picture for screens below 144 DPI (130 x 110, 24 bits)
#   finish2x.bmp   the same at twice the size, for 144 DPI and more (260 x 220)
# Run it after changing the drawing; the results are committed, the build does not need it.
set -euo pipefail
out=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The box at 256 px: a blue tile with a white package and a green arrow going into it.
convert -size 256x256 xc:none \
  -fill '#1f5fa8' -draw 'roundrectangle 8,8 247,247 44,44' \
  \( -size 240x240 gradient:'#4f95e0'-'#1c4f91' \) -geometry +8+8 -compose SrcAtop -composite -compose Over \
  -fill '#ffffff' -stroke '#0d2f57' -strokewidth 6 \
  -draw 'polygon 56,112 128,80 200,112 200,196 128,228 56,196' \
  -fill '#dbe7f5' -draw 'polygon 128,144 200,112 200,196 128,228' \
  -fill '#f3f7fc' -draw 'polygon 56,112 128,144 128,228 56,196' \
  -stroke none -fill '#2fae4e' \
  -draw 'polygon 104,24 152,24 152,76 178,76 128,128 78,76 104,76' \
  -fill none -stroke '#16692b' -strokewidth 5 \
  -draw 'polygon 104,24 152,24 152,76 178,76 128,128 78,76 104,76' \
  -depth 8 "$work/setup-256.png"
# The removal's icon: the same box with a red round badge that holds a white minus.
convert "$work/setup-256.png" \
  -fill '#d23a2f' -stroke '#ffffff' -strokewidth 8 -draw 'circle 192,192 192,140' \
  -stroke none -fill '#ffffff' -draw 'roundrectangle 162,184 222,200 6,6' \
  -depth 8 "$work/remove-256.png"

icon() {  # name
  local sizes=(16 20 24 32 40 48 64 96 128 256) parts=()
  for s in "${sizes[@]}"; do
    convert "$work/$1-256.png" -filter Lanczos -resize ${s}x${s} -unsharp 0x0.6+0.6+0 "$work/$1-$s.png"
    parts+=("$work/$1-$s.png")
  done
  convert "${parts[@]}" "$out/$1.ico"
}
icon setup
icon remove

# The finish picture: a soft blue panel, the box with a green check mark badge.
finish() {  # width height file
  local w=$1 h=$2 scale
  scale=$(echo "$w / 130" | bc -l)
  convert -size ${w}x${h} gradient:'#eef4fb'-'#c9dcf2' \
    \( "$work/setup-256.png" -resize $(printf '%.0f' "$(echo "84 * $scale" | bc -l)")x \) \
    -gravity center -geometry +0-$(printf '%.0f' "$(echo "4 * $scale" | bc -l)") -composite \
    -gravity northwest -fill '#2fae4e' -stroke '#ffffff' -strokewidth $(printf '%.0f' "$(echo "3 * $scale" | bc -l)") \
    -draw "circle $(echo "98 * $scale" | bc -l),$(echo "78 * $scale" | bc -l) $(echo "98 * $scale" | bc -l),$(echo "60 * $scale" | bc -l)" \
    -fill none -stroke '#ffffff' -strokewidth $(printf '%.0f' "$(echo "4 * $scale" | bc -l)") \
    -draw "polyline $(echo "89 * $scale" | bc -l),$(echo "78 * $scale" | bc -l) $(echo "96 * $scale" | bc -l),$(echo "86 * $scale" | bc -l) $(echo "108 * $scale" | bc -l),$(echo "70 * $scale" | bc -l)" \
    -alpha off -type TrueColor BMP3:"$out/$3"
}
finish 130 110 finish.bmp
finish 260 220 finish2x.bmp
