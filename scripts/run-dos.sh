#!/bin/sh
# Runs VISTADOR.COM in DOSBox on a picture (the sample unless BASE is given), with
# the shipped settings (dos/dosbox.conf), from a scratch folder of its own that
# goes when DOSBox closes. Once the program ends, DOSBox stays on its closing
# line until a key is pressed. No sound: the program makes none.
#
#   scripts/run-dos.sh VISTADOR.COM [BASE]
#
# DOS knows names of up to eight characters: a longer one, or one with other
# characters than letters, digits, - and _, goes on drive C: as PICTURE.VGA and
# PICTURE.PAL, and the program is given PICTURE.
set -eu
repository=$(cd "$(dirname "$0")/.." && pwd)
com=$1
base=${2:-$repository/assets/jupiter}
for file in "$com" "$base.vga" "$base.pal"; do
  if [ ! -f "$file" ]; then
    echo "run-dos: $file is not there" >&2
    exit 66
  fi
done
command -v dosbox >/dev/null || {
  echo "run-dos: DOSBox is not installed (./scripts/install-deps.sh dos)" >&2
  exit 69
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vistador-dos.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
name=$(basename "$base")
if ! printf '%s\n' "$name" | grep -Eqx '[A-Za-z0-9_-]{1,8}'; then
  name=picture
fi
cp "$com" "$scratch/VISTADOR.COM"
cp "$base.vga" "$scratch/$name.vga"
cp "$base.pal" "$scratch/$name.pal"
echo "Space starts the zoom, Esc ends it; then any key closes DOSBox."
# SDL opens its sound even with DOSBox's sound off, and on a machine without a
# sound card ALSA says so in ten lines: no driver of SDL's, unless one is chosen.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Not exec: the scratch folder goes once DOSBox has closed. PAUSE, its prompt
# sent to NUL, keeps the program's closing line on the screen until a key.
dosbox -conf "$repository/dos/dosbox.conf" -c "mount c \"$scratch\"" -c "c:" \
  -c "vistador $name" -c "pause > nul" -c "exit" >/dev/null
