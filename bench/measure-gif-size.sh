#!/bin/bash
# Measures the size of vistador-record's GIF export against gifsicle's re-encoding
# of the same file (no options): a 1,000-frame animation of the sample's zoom at
# each size, made on JOBS cores (default 4; held to cores 0..JOBS-1 with taskset,
# --jobs JOBS), then given to gifsicle. Prints one line a size: the export's
# frames a second, both sizes and their ratio, and whether every frame of the two
# files is the same picture shown as long (decoded to RGB by the ffmpeg program).
#
#   bench/measure-gif-size.sh [BUILD] [JOBS]      (BUILD: default build/dev)
#
# gifsicle and ffmpeg are installed for this script only (scripts/packages/measure).
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/measure-common.sh
. bench/measure-common.sh
# Every frame as RGB, one checksum a frame (ffmpeg's time stamps left out: it
# guesses a time base of its own for each file), then each frame's delay.
frames_of() {
  ffmpeg -v error -i "$1" -fps_mode passthrough -pix_fmt rgb24 -f framemd5 - |
    grep -v '^#' | cut -d, -f6
  gifsicle --info "$1" | grep -o 'delay [0-9.]*s'
}
for size in "--scan-lines" "--aspect" "--scan-lines --scale 2"; do
  # shellcheck disable=SC2086
  seconds=$({ time taskset -c "$cores" "$build/vistador-record" assets/jupiter \
    --gif "$work/zoom.gif" --from 1 --to 1000 --jobs "$jobs" --force $size >/dev/null 2>&1; } 2>&1)
  gifsicle_seconds=$({ time gifsicle "$work/zoom.gif" >"$work/gifsicle.gif"; } 2>&1)
  ours=$(stat -c %s "$work/zoom.gif")
  theirs=$(stat -c %s "$work/gifsicle.gif")
  if cmp -s <(frames_of "$work/zoom.gif") <(frames_of "$work/gifsicle.gif"); then
    same="every frame the same"
  else
    same="FRAMES DIFFER"
  fi
  awk -v size="${size:-native}" -v j="$jobs" -v s="$seconds" -v g="$gifsicle_seconds" \
    -v ours="$ours" -v theirs="$theirs" -v same="$same" 'BEGIN {
      printf "1000 frames, %-10s export %5.0f frames/s on %d cores: %9d bytes; gifsicle (%.1f s): %9d bytes; export/gifsicle %.4f, %s\n",
        size, 1000 / s, j, ours, g, theirs, ours / theirs, same }'
done
