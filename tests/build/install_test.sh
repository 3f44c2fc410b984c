#!/bin/sh
# make install's rules as a packager and a user meet them, through the script
# make runs (install/install.sh), with prefixes that hold a space and a %:
#  - a staged install (install-strip, a relative DESTDIR): every file in place,
#    the programs stripped, the desktop entry valid and quoted by its own rules,
#    the man pages clean and naming the installed sample; an uninstall with
#    another DESTDIR or PREFIX refused and touching nothing; a file changed since
#    the install left and named, the rest removed; a relative PREFIX refused;
#  - an install into a real folder: the programs run from there on the installed
#    sample, GLib launches the desktop entry with the right arguments, and
#    uninstalling leaves nothing but the file that changed.
#
#   install_test.sh BUILD INSTALL_SCRIPT
set -eu
build=$(cd "$1" && pwd)
script=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vistador-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}
# The test's record of what it installed, never the build's own.
export VISTADOR_INSTALL_RECORD="$scratch/record.txt"
cd "$scratch"
run() { # GOAL, with PREFIX and DESTDIR as the caller set them
  sh "$script" "$1" "$build" >"$scratch/$1.log" 2>&1
}
installed_files() { # ROOT: every file under it, one a line, sorted
  (cd "$1" && find . -type f | sort)
}

# ---- A staged install, as a package is made ----
prefix="/opt/a dir/100%"
DESTDIR=stage PREFIX=$prefix run install-strip || { cat install-strip.log; fail "install-strip failed"; }
root=$scratch/stage$prefix
expected=$(printf '%s\n' bin/vistador bin/vistador-convert bin/vistador-record \
  share/applications/vistador.desktop share/doc/vistador/LICENSE \
  share/doc/vistador/THIRD-PARTY-NOTICES.md share/icons/hicolor/128x128/apps/vistador.png \
  share/icons/hicolor/256x256/apps/vistador.png share/man/man1/vistador-convert.1 \
  share/man/man1/vistador-record.1 share/man/man6/vistador.6 share/vistador/jupiter.pal \
  share/vistador/jupiter.vga | sed 's|^|./|')
[ "$(installed_files stage | sed "s|^\./${prefix#/}/|./|")" = "$expected" ] ||
  fail "installed under the staging folder: $(installed_files stage)"
for program in vistador vistador-record vistador-convert; do
  ! readelf -S "$root/bin/$program" | grep -q '\.debug_info' || fail "install-strip left $program's debug info"
done

entry=$root/share/applications/vistador.desktop
desktop-file-validate "$entry" >validate.log 2>&1 && [ ! -s validate.log ] || fail "desktop entry: $(cat validate.log)"
# Exec: each argument quoted, % doubled, run through env so that GLib finds the
# program; TryExec: a plain path.
grep -qxF 'Exec=env "/opt/a dir/100%%/bin/vistador" "/opt/a dir/100%%/share/vistador/jupiter"' "$entry" ||
  fail "the desktop entry's command: $(grep '^Exec=' "$entry")"
grep -qxF 'TryExec=/opt/a dir/100%/bin/vistador' "$entry" || fail "$(grep '^TryExec=' "$entry")"

for page in man6/vistador.6 man1/vistador-record.1 man1/vistador-convert.1; do
  groff -man -ww -z "$root/share/man/$page" 2>groff.log || fail "groff failed on $page"
  [ ! -s groff.log ] || fail "$page: $(cat groff.log)"
done
groff -man -Tascii -P-cbu "$root/share/man/man6/vistador.6" 2>/dev/null | grep -qF "vistador $prefix/share/vistador/jupiter" ||
  fail "vistador.6 does not show the installed sample"

# Uninstalling with another DESTDIR, none, or another PREFIX removes nothing, not
# even a file of the same name there.
mkdir -p "B$prefix/bin"
echo "not installed by this build" >"B$prefix/bin/vistador"
for attempt in "DESTDIR=B" "DESTDIR=" "DESTDIR=stage PREFIX=/usr"; do
  if env $attempt sh "$script" uninstall "$build" >uninstall.log 2>&1; then
    fail "uninstall with $attempt went ahead: $(cat uninstall.log)"
  fi
  grep -q "nothing removed" uninstall.log || fail "uninstall with $attempt: $(cat uninstall.log)"
done
[ -f "B$prefix/bin/vistador" ] || fail "uninstall removed a file it never installed"
[ "$(installed_files stage | wc -l)" -eq 13 ] || fail "a refused uninstall removed files"

# A file changed since the install is left and named; the rest goes.
echo "edited" >>"$root/share/vistador/jupiter.pal"
DESTDIR=stage run uninstall || { cat uninstall.log; fail "uninstall failed"; }
grep -qF "left $root/share/vistador/jupiter.pal: it changed since it was installed" uninstall.log ||
  fail "the changed file was not named: $(cat uninstall.log)"
[ "$(installed_files stage)" = "./${prefix#/}/share/vistador/jupiter.pal" ] ||
  fail "left after uninstalling: $(installed_files stage)"

PREFIX=usr run install && fail "a relative PREFIX was taken"
grep -q "PREFIX must be an absolute path" install.log || fail "relative PREFIX: $(cat install.log)"

# ---- Installed into a folder of the machine, run from there ----
prefix="$scratch/home dir/5%"
PREFIX=$prefix run install || { cat install.log; fail "install failed"; }
sample=$prefix/share/vistador/jupiter
"$prefix/bin/vistador-record" "$sample" --frame 1 --out "$scratch/frame" >run.out 2>/dev/null ||
  fail "the installed vistador-record failed on the installed sample"
tail -n 1 run.out | grep -q "Vistador v1.0:Program terminated" || fail "no closing line"
[ "$(head -c 4 "$scratch/frame-1.png" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "no frame-1.png"
"$prefix/bin/vistador" "$sample.vga" >/dev/null 2>hint || fail "vistador failed"
grep -qF "type '$sample'" hint || fail "no hint from vistador: $(cat hint)"
[ "$("$prefix/bin/vistador-convert" --version)" = "vistador-convert 1.0.0" ] || fail "vistador-convert"
readelf -S "$prefix/bin/vistador" | grep -q '\.debug_info' || fail "make install stripped the programs"

# GLib takes the entry (its TryExec found) and runs the program on the sample:
# the installed program is swapped for one that writes down its arguments.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s/launched"\n' "$scratch" >"$prefix/bin/vistador"
gio launch "$prefix/share/applications/vistador.desktop" 2>gio.log || fail "gio launch: $(cat gio.log)"
waited=0
while [ ! -s launched ] && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
[ "$(cat launched 2>/dev/null)" = "$sample" ] || fail "the desktop entry ran the program with: $(cat launched)"

PREFIX=$prefix run uninstall || { cat uninstall.log; fail "uninstall failed"; }
[ "$(installed_files "$prefix")" = "./bin/vistador" ] || fail "left after uninstalling: $(installed_files "$prefix")"
[ -z "$(find "$prefix" -name vistador -type d)" ] || fail "a folder of the project's name was left"
echo "installed staged and into a folder, with spaces and % in the prefix; ran; uninstalled"
