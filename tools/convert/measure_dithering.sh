#!/bin/sh
# Installs what tools/convert/measure_dithering.py needs, if missing, and runs it.
#
#   tools/convert/measure_dithering.sh [BUILD]      (BUILD: default build)
set -eu
here=$(dirname "$0")
missing=""
for package in python3-skimage python3-pil pngquant imagemagick; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
if [ -n "$missing" ]; then
  as_root=""
  [ "$(id -u)" -eq 0 ] || as_root="sudo"
  $as_root apt-get update -q
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
fi
exec /usr/bin/python3 "$here/measure_dithering.py" "$@"
