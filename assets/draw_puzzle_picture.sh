#!/bin/sh
# Draws the puzzle picture: one page of a page-a-day puzzle calendar whose puzzle is a top hat
# holding a self-counting sentence with three blanks. The result is a baseline JPEG of 350 x 434.
#
# Needs ImageMagick's convert (Debian: imagemagick) and the Liberation fonts (Debian:
# fonts-liberation). Usage: assets/draw_puzzle_picture.sh [OUTPUT.jpg]
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/puzzle_picture.jpg}
fonts=/usr/share/fonts/truetype/liberation
sans_bold=$fonts/LiberationSans-Bold.ttf
sans=$fonts/LiberationSans-Regular.ttf
serif_italic=$fonts/LiberationSerif-BoldItalic.ttf
serif_bold=$fonts/LiberationSerif-Bold.ttf

for f in "$sans_bold" "$sans" "$serif_italic" "$serif_bold"; do
  [ -r "$f" ] || { echo "missing font $f (install fonts-liberation)" >&2; exit 2; }
done
command -v convert >/dev/null || { echo "missing convert (install imagemagick)" >&2; exit 2; }

paper='#fbf7ec'
ink='#2b2b2b'
accent='#b3262e'

# Geometry of the hat, centred on x = 175: a crown that widens a little towards its oval top, a
# band above the brim, and a wide brim seen slightly from above. The page's lower corner is
# turned up, as on a pad page about to be torn off.
crown='M 86,318 C 84,260 80,200 76,148 A 99,14 0 0,1 274,148 C 270,200 266,260 264,318 Z'
crown_top='M 76,148 A 99,14 0 0,0 274,148'
band='M 85,296 A 90,12 0 0,0 265,296 L 264,318 A 89,12 0 0,1 86,318 Z'
brim='M 22,330 C 22,304 110,306 175,306 C 240,306 328,304 328,330 C 328,356 250,364 175,364 C 100,364 22,356 22,330 Z'

convert -size 350x434 "xc:$paper" \
  -fill '#3a3a3a' -draw 'rectangle 0,0 349,9' \
  -fill '#8c8c8c' -draw 'rectangle 0,10 349,11' \
  -stroke '#c9c2b0' -strokewidth 1 -fill none \
  -draw 'stroke-dasharray 4 3 line 0,15 349,15' \
  -stroke none \
  -fill "$accent" -draw 'roundrectangle 14,24 96,104 6,6' \
  -fill white -font "$sans_bold" -pointsize 15 -gravity NorthWest -annotate +33+30 'MARCH' \
  -font "$serif_bold" -pointsize 52 -annotate +27+44 '14' \
  -fill "$ink" -font "$serif_italic" -pointsize 25 -annotate +110+32 'Puzzle of the Day' \
  -fill '#6b6b6b' -font "$sans" -pointsize 13 -annotate +112+66 'THURSDAY' \
  -annotate +112+84 'Page 74 of 366' \
  -stroke "$ink" -strokewidth 1 -draw 'line 14,116 335,116' -stroke none \
  -stroke "$ink" -strokewidth 3 -fill "$paper" -draw "path '$brim'" \
  -draw "path '$crown'" \
  -strokewidth 2 -fill none -draw "path '$crown_top'" \
  -fill "$accent" -strokewidth 2 -draw "path '$band'" \
  -stroke none -fill "$ink" -font "$sans_bold" -pointsize 17 -gravity North \
  -annotate +0+180 'THIS HAT' \
  -annotate +0+205 'CONTAINS EXACTLY' \
  -annotate +0+230 "___ S'S, ___ I'S," \
  -annotate +0+255 "AND ___ E'S." \
  -stroke "$ink" -strokewidth 1 -draw 'line 14,380 335,380' -stroke none \
  -fill "$ink" -font "$sans" -pointsize 13 \
  -annotate +0+388 'Fill each blank with a number word' \
  -annotate +0+405 'so that the sentence is true.' \
  -fill '#d9d2c1' -draw 'polygon 322,434 349,407 349,434' \
  -fill '#efe7d3' -stroke '#b9b09a' -strokewidth 1 -draw 'polygon 322,433 348,407 322,407' -stroke none \
  -strip -interlace none -sampling-factor 2x2 -quality 92 \
  "jpeg:$out"
