#!/bin/sh
# Installs a build into a scratch DESTDIR and runs the installed programs from
# there: the recorder on the installed sample, the window program's hint at the
# sample's picture file, the converter's version. The man pages render without
# a warning, the desktop entry is valid and names the installed program and
# sample; uninstalling leaves nothing behind.
#
#   install_test.sh BUILD PREFIX UNINSTALL_SCRIPT
set -eu
build=$1
prefix=$2
uninstall=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vistador-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

DESTDIR=$scratch/root cmake --install "$build" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install failed"; }
root=$scratch/root$prefix
for file in bin/vistador bin/vistador-record bin/vistador-convert \
  share/man/man6/vistador.6 share/man/man1/vistador-record.1 share/man/man1/vistador-convert.1 \
  share/applications/vistador.desktop share/icons/hicolor/128x128/apps/vistador.png \
  share/icons/hicolor/256x256/apps/vistador.png share/vistador/jupiter.vga \
  share/vistador/jupiter.pal share/doc/vistador/LICENSE share/doc/vistador/THIRD-PARTY-NOTICES.md; do
  [ -f "$root/$file" ] || fail "$file was not installed"
done

# The programs need nothing of the build or the source tree.
cd "$scratch"
sample=$root/share/vistador/jupiter
"$root/bin/vistador-record" "$sample" --frame 1 --out "$scratch/frame" >"$scratch/run.out" 2>/dev/null ||
  fail "the installed vistador-record failed on the installed sample"
tail -n 1 "$scratch/run.out" | grep -q "Vistador v1.0:Program terminated" || fail "no closing line"
[ "$(head -c 4 "$scratch/frame-1.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "no frame-1.png"
"$root/bin/vistador" "$sample.vga" >/dev/null 2>"$scratch/hint" || fail "vistador failed"
grep -q "type $sample\$" "$scratch/hint" || fail "no hint from vistador: $(cat "$scratch/hint")"
[ "$("$root/bin/vistador-convert" --version)" = "vistador-convert 1.0.0" ] || fail "vistador-convert"

# The man pages: the installed sample in vistador's, no warning from groff.
for page in man6/vistador.6 man1/vistador-record.1 man1/vistador-convert.1; do
  groff -man -ww -z "$root/share/man/$page" 2>"$scratch/groff" || fail "groff failed on $page"
  [ ! -s "$scratch/groff" ] || fail "$page: $(cat "$scratch/groff")"
done
grep -q "$prefix/share/vistador/jupiter" "$root/share/man/man6/vistador.6" ||
  fail "vistador.6 does not name the installed sample"

# The desktop entry runs the installed program on the installed sample.
entry=$root/share/applications/vistador.desktop
desktop-file-validate "$entry" >"$scratch/validate" 2>&1 || fail "$(cat "$scratch/validate")"
[ ! -s "$scratch/validate" ] || fail "desktop entry: $(cat "$scratch/validate")"
grep -qx "Exec=$prefix/bin/vistador $prefix/share/vistador/jupiter" "$entry" ||
  fail "the desktop entry's command: $(grep '^Exec=' "$entry")"

# Uninstalled, nothing is left: no file, no folder of the project's name.
DESTDIR=$scratch/root cmake -DMANIFEST="$build/install_manifest.txt" -P "$uninstall" \
  >"$scratch/uninstall.log" 2>&1 || { cat "$scratch/uninstall.log"; fail "uninstall failed"; }
left=$(find "$scratch/root" -type f -o -name vistador)
[ -z "$left" ] || fail "left after uninstalling: $left"
echo "installed into a scratch DESTDIR under $prefix, ran, uninstalled"
