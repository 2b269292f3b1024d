#!/usr/bin/env bash
# Draws the demo product's own brand with ImageMagick into demo/dist, where setup.cfg names it:
#   notely.ico              the header icon (HeaderIcon), 16 to 256 px
#   notely-finish.bmp       the finish picture (FinishPicture), 130 x 110
#   notely-finish2x.bmp     the same at twice the size (FinishPicture2x), 260 x 220
# The results are committed; run it again only after changing the drawing.
set -euo pipefail
out=$(cd "$(dirname "$0")/../dist" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A yellow note with a folded corner and three ruled lines.
convert -size 256x256 xc:none \
  -fill '#c98a00' -draw 'polygon 40,20 180,20 220,60 220,236 40,236' \
  -fill '#ffd84a' -draw 'polygon 44,24 176,24 216,64 216,232 44,232' \
  -fill '#e8b400' -draw 'polygon 176,24 216,64 176,64' \
  -stroke '#3a6fb0' -strokewidth 10 -draw 'line 72,104 188,104' -draw 'line 72,144 188,144' \
  -draw 'line 72,184 150,184' \
  -depth 8 "$work/note-256.png"
parts=()
for s in 16 20 24 32 40 48 64 96 128 256; do
  convert "$work/note-256.png" -filter Lanczos -resize ${s}x${s} "$work/note-$s.png"
  parts+=("$work/note-$s.png")
done
convert "${parts[@]}" "$out/notely.ico"

finish() {  # width height file
  local w=$1 h=$2 note=$(( $1 * 72 / 130 ))
  convert -size ${w}x${h} gradient:'#fff6d6'-'#ffd98a' \
    \( "$work/note-256.png" -resize ${note}x${note} -background none -rotate -8 \) \
    -gravity center -composite -alpha off -type TrueColor BMP3:"$out/$3"
}
finish 130 110 notely-finish.bmp
finish 260 220 notely-finish2x.bmp
