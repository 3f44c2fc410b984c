#!/bin/sh
# Shows the zoom of the sample picture: records a few frames with vistador-record
# and says where they are. (The program's console text passes through.)
set -eu
build=${1:-build}
out="$build/demo"
mkdir -p "$out"
"$build/vistador-record" assets/jupiter --frame 0 --frame 1 --frame 60 --frame 93 --frame 186 \
  --out "$out/jupiter"
echo
echo "Frames of the zoom of assets/jupiter are in $out/:"
ls -1 "$out"/jupiter-*.png
