#!/bin/sh
# Installs what tools/convert/measure_dithering.py needs, if missing, and runs it.
#
#   tools/convert/measure_dithering.sh [BUILD]      (BUILD: default build/dev)
set -eu
here=$(dirname "$0")
"$here/../../scripts/install-deps.sh" measure/dithering
exec /usr/bin/python3 "$here/measure_dithering.py" "$@"
