#!/bin/sh
# Runs the demo on the sample picture: in its window on a desktop; on a machine
# without a display, headless, recording frames of the zoom as a 4:3 monitor
# shows them, and a short looping GIF of it.
# A display that is set but does not answer (one left over from another session,
# over ssh say) counts as none.
#
#   scripts/demo.sh [BUILD [OUT]]     (the programs' build, build; the recording, BUILD/demo)
set -eu
build=${1:-build}
out=${2:-$build/demo}
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Space starts the zoom, Esc ends it; Alt+Enter toggles full screen."
  errors=$(mktemp "${TMPDIR:-/tmp}/vistador-demo.XXXXXX")
  trap 'rm -f "$errors"' EXIT
  status=0
  "$build/vistador" assets/jupiter 2>"$errors" || status=$?
  if [ "$status" -ne 1 ] || ! grep -q "^vistador: no display" "$errors"; then
    cat "$errors" >&2
    exit "$status"
  fi
  echo "The display does not answer: $(cat "$errors")"
fi
mkdir -p "$out"
frames="1 60 93 186 259"
echo "No display here: recording the zoom headless instead."
set --
for frame in $frames; do set -- "$@" --frame "$frame"; done
"$build/vistador-record" assets/jupiter "$@" --aspect --out "$out/jupiter" --force >/dev/null
"$build/vistador-record" assets/jupiter --gif "$out/jupiter-zoom.gif" --from 1 --to 105 --step 3 \
  --aspect --force >/dev/null
echo
echo "Frames of the zoom of assets/jupiter, in frame order:"
# Each number as wide as the widest frame's, so that a listing sorts them too.
for frame in $frames; do printf '  %s/jupiter-%03d.png\n' "$out" "$frame"; done
echo "Open $out/jupiter-zoom.gif to watch the zoom (3 seconds, looping)."
