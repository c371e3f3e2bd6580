#!/usr/bin/env bash
# make install into a DESTDIR with prefix /usr, then make uninstall: the installed program is
# stripped, its desktop entry and man page name where it went, a different DESTDIR is refused,
# and uninstalling without DESTDIR removes the game's files and emptied folders under the
# recorded root and nothing of anyone else's. (The scripts the Makefile runs, on this build.)
#   install_uninstall.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -euo pipefail
src=$1 build=$2 work=$3
tree=$src/scripts/install-tree
root=$work/root
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$root/usr/share/doc/someone-else" "$root/usr/share/empty-of-someone-else" "$root/usr/bin"
echo keep > "$root/usr/share/doc/someone-else/copyright"
echo keep > "$root/usr/bin/someone-else"

# cmake --install writes its list into the build tree, where a real install's is kept: put
# that back afterwards.
saved=$work/saved
mkdir -p "$saved"
for f in install_manifest.txt install_root.txt; do [ -f "$build/$f" ] && cp -p "$build/$f" "$saved/"; done
restore() {
  for f in install_manifest.txt install_root.txt; do
    if [ -f "$saved/$f" ]; then cp -p "$saved/$f" "$build/$f"; else rm -f "$build/$f"; fi
  done
}
trap restore EXIT

DESTDIR=$root "$tree" install "$build" /usr > "$work/install.log"
exe=$root/usr/bin/constructor
[ -x "$exe" ] || fail "no $exe"
if grep -qE '\.symtab|\.debug_info' <<<"$(readelf -S "$exe")"; then fail "make install left $exe unstripped"; fi
grep -qx "Exec=/usr/bin/constructor" "$root/usr/share/applications/"*.desktop || fail "the desktop entry's Exec is not /usr/bin/constructor"
man=$(zcat "$root/usr/share/man/man6/constructor.6.gz")
for p in /usr/bin/constructor /usr/share/constructor/ /usr/share/locale/; do
  grep -qF "$p" <<<"$man" || fail "the man page names no $p"
done
grep -qF /usr/local <<<"$man" && fail "the man page of an install under /usr names /usr/local"
installed=$(grep -c '' "$build/install_manifest.txt")

# Another DESTDIR, or none given as an empty one: refused, nothing removed.
for other in /elsewhere ""; do
  if "$tree" uninstall "$build" "$other" 2> "$work/refused.log"; then fail "uninstall with DESTDIR='$other' went ahead"; fi
  grep -q "installed with DESTDIR='$root'" "$work/refused.log" || fail "the refusal does not say where: $(cat "$work/refused.log")"
  [ -x "$exe" ] || fail "a refused uninstall removed $exe"
done

"$tree" uninstall "$build" > "$work/uninstall.log"
grep -q "removed the $installed files" "$work/uninstall.log" || fail "$(cat "$work/uninstall.log")"
left=$(cd "$root" && find . -type f | sort | tr '\n' ' ')
[ "$left" = "./usr/bin/someone-else ./usr/share/doc/someone-else/copyright " ] || fail "left behind or removed: $left"
game_dirs=$(cd "$root" && find . -type d -name constructor)
[ -z "$game_dirs" ] || fail "the game's folders are left: $game_dirs"
# Folders not named after the game stay, emptied or not.
for d in usr/share/empty-of-someone-else usr/share/applications usr/share/icons/hicolor usr/share/doc usr/bin; do
  [ -d "$root/$d" ] || fail "uninstall removed $d"
done
# Done once: a second uninstall finds nothing to do.
if "$tree" uninstall "$build" 2>/dev/null; then fail "a second uninstall went ahead"; fi
echo "install and uninstall: $installed files, nothing else touched"
