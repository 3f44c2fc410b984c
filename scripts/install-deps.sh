#!/bin/sh
# Installs the Debian packages of the named lists in scripts/packages/ (all of
# them when none is named), if any is missing. Each list names the packages of
# one piece of the project: core (building and testing the program), window,
# dos, tools, and whatever else is there.
#
# NO_INSTALL=1 skips the step: for a machine set up by hand, or without apt.
set -eu
cd "$(dirname "$0")/packages"

if [ "${NO_INSTALL:-}" = 1 ]; then
  exit 0
fi

if [ $# -eq 0 ]; then
  set -- $(ls -1 ./*.txt | sed 's|^\./||; s|\.txt$||')
fi
lists=""
for name in "$@"; do
  if [ ! -f "$name.txt" ]; then
    echo "install-deps: no package list '$name' in scripts/packages/" >&2
    exit 64
  fi
  lists="$lists $name.txt"
done

# A list has one package a line; a # starts a comment, to the end of the line.
# shellcheck disable=SC2086
packages=$(sed 's/#.*//' $lists | tr -s ' \t\n' ' ')

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: this machine has no apt; install these packages (Debian's names) by hand:" >&2
  echo "  $packages" >&2
  echo "then run make again with NO_INSTALL=1 to skip this step." >&2
  exit 1
fi

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    case " $missing " in *" $package "*) ;; *) missing="$missing $package" ;; esac
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "install-deps: need root (or sudo) to install:$missing" >&2
  echo "install them by hand and run make again with NO_INSTALL=1." >&2
  exit 1
fi

echo "install-deps: installing$missing"
$as_root apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q --no-install-recommends $missing
