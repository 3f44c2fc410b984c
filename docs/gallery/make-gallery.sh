#!/bin/sh
# Makes the gallery of the README and docs/converter.md with the project's own
# tools: the sample's zoom as an animated GIF, and a synthetic photograph before
# and after vistador-convert.
#
#   docs/gallery/make-gallery.sh [BUILD]      (BUILD: the build folder, default build/dev)
set -eu
build=${1:-build/dev}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Frame 200 as a 4:3 monitor shows it, 640 x 480 (docs/jupiter-frame-200.png).
"$build/vistador-record" assets/jupiter --out "$work/jupiter" --frame 200 --aspect --scale 2 \
  >/dev/null
mv "$work/jupiter-200.png" "$here/../jupiter-frame-200.png"

# The sample's zoom: 3 seconds, every 3rd frame (11.7 a second), 320 x 240.
"$build/vistador-record" assets/jupiter --gif "$here/jupiter-zoom.gif" --force --from 1 --to 105 \
  --step 3 --aspect >/dev/null

# Before: the photograph; after: the picture, and a frame of its zoom.
"$build/make-photo" "$here/lakeside-photo.png"
"$build/vistador-convert" "$here/lakeside-photo.png" "$work/lakeside" --force --tile \
  --dither floyd-steinberg --preview "$here/lakeside-picture.png" >/dev/null
"$build/vistador-record" "$work/lakeside" --out "$work/lakeside" --frame 200 --aspect --png \
  >/dev/null
mv "$work/lakeside-200.png" "$here/lakeside-zoom.png"

ls -l "$here"
