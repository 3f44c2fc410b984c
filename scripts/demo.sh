#!/bin/sh
# Runs the demo on the sample picture: in its window on a desktop; on a machine
# without a display, headless, recording a few frames of the zoom as PNGs.
set -eu
build=${1:-build}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Space starts the zoom, Esc ends it; Alt+Enter toggles full screen."
  exec "$build/vistador" assets/jupiter
fi
out="$build/demo"
mkdir -p "$out"
echo "No display here: recording the zoom headless instead."
"$build/vistador-record" assets/jupiter --frame 0 --frame 1 --frame 60 --frame 93 --frame 186 \
  --out "$out/jupiter"
echo
echo "Frames of the zoom of assets/jupiter are in $out/:"
ls -1 "$out"/jupiter-*.png
