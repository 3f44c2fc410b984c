#!/bin/bash
# Measures vistador-record's GIF export: a 1,000-frame animation of the sample's
# zoom at each size, on one core (--jobs 1) and on JOBS cores (default 4; the run
# held to cores 0..JOBS-1 with taskset, --jobs JOBS): frames a second, the cores
# it kept busy (processor time over wall time), the file's size, and whether the
# two files are the same bytes. Prints one line a run.
#
#   bench/measure-gif-export.sh [BUILD] [JOBS]      (BUILD: default build/dev)
set -eu
build=${1:-build/dev}
jobs=${2:-4}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TIMEFORMAT='%R %U %S'
for size in "--scan-lines" "--aspect" "--scan-lines --scale 2"; do
  for j in 1 "$jobs"; do
    cores=$(seq -s, 0 $((j - 1)))
    # shellcheck disable=SC2086
    times=$({ time taskset -c "$cores" "$build/vistador-record" assets/jupiter \
      --gif "$work/zoom-$j.gif" --from 1 \
      --to 1000 --jobs "$j" --force $size >/dev/null 2>&1; } 2>&1)
    bytes=$(stat -c %s "$work/zoom-$j.gif")
    same=""
    if [ "$j" != 1 ]; then
      if cmp -s "$work/zoom-1.gif" "$work/zoom-$j.gif"; then same="same bytes as 1 core"; else
        same="DIFFERENT from 1 core"; fi
    fi
    echo "$times" | awk -v b="$bytes" -v size="${size:-native}" -v j="$j" -v same="$same" '{
      printf "1000 frames, %-10s %2d cores: %6.0f frames/s  %4.1f cores busy  %6.1f MB (%d bytes) %s\n",
        size, j, 1000 / $1, ($2 + $3) / $1, b / 1e6, b, same }'
  done
done
