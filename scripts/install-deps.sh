#!/bin/sh
# Installs the Debian packages that building and testing need, if any is missing.
# Each list in scripts/packages/ names the packages of one piece of the project
# (the core and its tests, the window, the DOS build, the picture tools).
set -eu
cd "$(dirname "$0")"

packages=$(grep -hv '^#' packages/*.txt | tr -s ' \n' ' ')

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "install-deps: need root (or sudo) to install:$missing" >&2
  exit 1
fi

echo "install-deps: installing$missing"
$as_root apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
