#!/bin/sh
# Installs what bench/measure-dithering.py needs, if missing, and runs it.
#
#   bench/measure-dithering.sh [BUILD]      (BUILD: default build/dev)
set -eu
here=$(dirname "$0")
"$here/../scripts/install-deps.sh" measure/dithering
exec /usr/bin/python3 "$here/measure-dithering.py" "$@"
