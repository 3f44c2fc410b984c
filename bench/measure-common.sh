# shellcheck shell=bash disable=SC2034
# What the recorder's measuring scripts share, sourced by them: the build and the
# cores from their command line ([BUILD] [JOBS], default build/dev and 4), gifsicle
# and the ffmpeg program installed (for these scripts only: scripts/packages/
# measure), a scratch folder removed at the end, and the cores to hold each run
# to with taskset (0..JOBS-1). Run from the top of the repository.
set -eu
build=${1:-build/dev}
jobs=${2:-4}
./scripts/install-deps.sh measure/exports
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TIMEFORMAT='%R'
cores=$(seq -s, 0 $((jobs - 1)))
