#!/bin/sh
# make install, make install-strip and make uninstall: a build's programs, man
# pages, sample and desktop entry under PREFIX (default /usr/local), within
# DESTDIR when it is set, as packagers expect. A relative DESTDIR is taken from
# the folder make runs in; PREFIX must be absolute. Any other character is kept as
# it is, spaces and % included.
#
#   PREFIX=... DESTDIR=... install/install.sh install|install-strip|uninstall BUILD
#
# uninstall checks PREFIX against the install's only when PREFIX is set. The
# record of what was installed is BUILD/vistador-installed.txt, or the file
# VISTADOR_INSTALL_RECORD names (the install test's, so that a test never
# overwrites the record of a real install).
set -eu
goal=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ -n "${DESTDIR:-}" ]; then
  case $DESTDIR in
    /*) ;;
    *) DESTDIR=$(pwd)/$DESTDIR ;;
  esac
  export DESTDIR
fi
if [ -n "${PREFIX+set}" ]; then
  case $PREFIX in
    /*) ;;
    *)
      echo "install: PREFIX must be an absolute path, not '$PREFIX'" >&2
      exit 64
      ;;
  esac
fi

case $goal in
  install) exec cmake --install "$build" --prefix "${PREFIX:-/usr/local}" ;;
  install-strip) exec cmake --install "$build" --prefix "${PREFIX:-/usr/local}" --strip ;;
  uninstall)
    record=${VISTADOR_INSTALL_RECORD:-$build/vistador-installed.txt}
    if [ -n "${PREFIX+set}" ]; then
      exec cmake -DRECORD="$record" -DPREFIX="$PREFIX" -P "$here/uninstall.cmake"
    fi
    exec cmake -DRECORD="$record" -P "$here/uninstall.cmake"
    ;;
  *)
    echo "install: no goal '$goal' (install, install-strip, uninstall)" >&2
    exit 64
    ;;
esac
