#!/bin/sh
# Measures vistador-record's GIF export: a 1,000-frame animation of the sample's
# zoom at each size, how many frames a second the export runs and how big the
# file is. Prints one line a size.
#
#   tools/record/measure-gif-export.sh [BUILD]      (BUILD: default build)
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in "" "--aspect" "--scale 2"; do
  start=$(date +%s.%N)
  # shellcheck disable=SC2086
  "$build/vistador-record" assets/jupiter --gif "$work/zoom.gif" --from 1 --to 1000 $size \
    >/dev/null
  end=$(date +%s.%N)
  bytes=$(stat -c %s "$work/zoom.gif")
  awk -v s="$start" -v e="$end" -v b="$bytes" -v size="${size:-native}" 'BEGIN {
    printf "1000 frames, %-10s %6.0f frames/s  %5.1f s  %6.1f MB (%d bytes)\n",
      size, 1000 / (e - s), e - s, b / 1e6, b }'
done
