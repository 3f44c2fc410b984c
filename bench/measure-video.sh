#!/bin/bash
# Measures vistador-record's video clips: 10 seconds of the sample's zoom (frames
# 1 to 350, 35 a second) at 640 x 480, on JOBS cores (default 4; every run held to
# cores 0..JOBS-1 with taskset). For each clip the recorder makes (H.264 at its
# default --crf 23, VP9 at --crf 31), the ffmpeg program encodes the same frames,
# written as PNG pictures by the recorder, with the same encoder and settings; the
# GIF of the same frames is the yardstick, and the lossless clips close the list. Prints one line a file: its size, the
# time it took and frames a second, and its PSNR against the PNG frames (each clip
# turned back into RGB by its own BT.709 limited-range matrix).
#
#   bench/measure-video.sh [BUILD] [JOBS]      (BUILD: default build/dev)
#
# ffmpeg is installed for this script only (scripts/packages/measure).
set -eu
cd "$(dirname "$0")/.."
# shellcheck source=bench/measure-common.sh
. bench/measure-common.sh
frames=350
on_cores() { taskset -c "$cores" "$@"; }
record() {
  on_cores "$build/vistador-record" assets/jupiter --from 1 --to "$frames" --jobs "$jobs" \
    --force "$@" >/dev/null 2>&1
}
# Whatever the recorder names its pictures, the frames in order as f0001.png...
mkdir "$work/png" "$work/frames"
png_seconds=$({ time record --out "$work/png/f" --aspect --scale 2; } 2>&1)
i=0
# shellcheck disable=SC2012
for picture in $(ls "$work/png" | sort -V); do
  i=$((i + 1))
  ln -s "$work/png/$picture" "$work/frames/$(printf 'f%04d.png' "$i")"
done
psnr() {
  ffmpeg -v info -i "$1" -framerate 35 -i "$work/frames/f%04d.png" -lavfi \
    "[0:v]settb=1/35,setpts=N,scale=in_color_matrix=bt709:in_range=tv:flags=accurate_rnd+full_chroma_int,format=rgb24[a];[1:v]settb=1/35,setpts=N,format=rgb24[b];[a][b]psnr" \
    -f null - 2>&1 | grep -o 'average:[0-9.inf]*' | cut -d: -f2
}
report() { # NAME FILES SECONDS [PSNR]
  local size
  # shellcheck disable=SC2086
  size=$(cat $2 | wc -c) # FILES may be a pattern
  awk -v name="$1" -v size="$size" -v s="$3" -v n="$frames" -v p="${4:-}" 'BEGIN {
    printf "%-44s %9d bytes (%5.1f MB) %6.2f s %6.0f frames/s%s\n", name, size, size / 1e6, s,
      n / s, p == "" ? "" : p == "inf" ? "  lossless" : sprintf("  PSNR %.2f dB", p) }'
}
seconds=$({ time record --gif "$work/zoom.gif" --aspect --scale 2; } 2>&1)
report "recorder GIF (--aspect --scale 2)" "$work/zoom.gif" "$seconds"
report "recorder PNG frames (--aspect --scale 2)" "$work/png/*" "$png_seconds"
for clip in mp4 webm; do
  seconds=$({ time record --video "$work/zoom.$clip"; } 2>&1)
  report "recorder --video zoom.$clip" "$work/zoom.$clip" "$seconds" "$(psnr "$work/zoom.$clip")"
  if [ "$clip" = mp4 ]; then
    codec=(-c:v libx264 -preset medium -crf 23)
  else
    codec=(-c:v libvpx-vp9 -crf 31 -b:v 0 -deadline good -cpu-used 4 -row-mt 1)
  fi
  # The recorder's colour conversion and tags, the same threads.
  seconds=$({ time on_cores ffmpeg -v error -y -framerate 35 -i "$work/frames/f%04d.png" \
    "${codec[@]}" -threads "$jobs" \
    -vf "scale=out_color_matrix=bt709:out_range=tv:flags=area+accurate_rnd+bitexact,format=yuv420p" \
    -colorspace bt709 -color_primaries bt709 -color_trc iec61966-2-1 -color_range tv \
    "$work/ffmpeg.$clip"; } 2>&1)
  report "ffmpeg program, the PNG frames to .$clip" "$work/ffmpeg.$clip" "$seconds" \
    "$(psnr "$work/ffmpeg.$clip")"
done
for clip in mp4 webm; do
  seconds=$({ time record --video "$work/lossless.$clip" --lossless; } 2>&1)
  report "recorder --video zoom.$clip --lossless" "$work/lossless.$clip" "$seconds" \
    "$(psnr "$work/lossless.$clip")"
done
