#!/usr/bin/env bash
# The .debs made from this build: what each holds (dpkg-deb -c), their fields, a hardened and
# stripped program whose debug information is in the debug package, lintian with no error and
# no warning, and an install of the three into a scratch root (dpkg --root) whose program runs.
#   packages.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION MAINTAINER HOMEPAGE
set -euo pipefail
src=$1 build=$2 work=$3 version=$4 maintainer=$5 homepage=$6
fail() { echo "FAIL: $*" >&2; exit 1; }
arch=$(dpkg --print-architecture)
out=$work/debs

rm -rf "$work"
mkdir -p "$work"
"$src/desktop/make-packages" "$build" "$out" "$work/roots" "$version" "$maintainer" "$homepage" > /dev/null
prog=$out/constructor_${version}_${arch}.deb
data=$out/constructor-data_${version}_all.deb
dbg=$out/constructor-dbgsym_${version}_${arch}.deb

# contents DEB: its paths, one a line ("./usr/...", a link as "./a -> b").
contents() { dpkg-deb -c "$1" | awk '{ $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }'; }
has() { grep -qxE "$2" <<<"$(contents "$1")" || fail "$(basename "$1") holds no $2"; }
lacks() { if grep -qE "$2" <<<"$(contents "$1")"; then fail "$(basename "$1") holds $2"; fi; }

has "$prog" '\./usr/games/constructor'
has "$prog" '\./usr/share/applications/by\.tarvelo\.constructor\.desktop'
has "$prog" '\./usr/share/man/man6/constructor\.6\.gz'
has "$prog" '\./usr/share/doc/constructor/copyright'
lacks "$prog" '^\./usr/bin/|^\./usr/share/constructor/|^\./usr/lib/debug'
has "$data" '\./usr/share/constructor/manifest\.json'
has "$data" '\./usr/share/locale/ru/LC_MESSAGES/constructor\.mo'
has "$data" '\./usr/share/icons/hicolor/256x256/apps/by\.tarvelo\.constructor\.png'
has "$data" '\./usr/share/metainfo/by\.tarvelo\.constructor\.metainfo\.xml'
has "$data" '\./usr/share/doc/constructor-data/(copyright|README\.md)'
lacks "$data" '^\./usr/games/|^\./usr/bin/|\.desktop$'
has "$dbg" '\./usr/lib/debug/\.build-id/[0-9a-f]{2}/[0-9a-f]+\.debug'
has "$dbg" '\./usr/share/doc/constructor-dbgsym -> constructor'

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$data" Architecture)" = all ] || fail "constructor-data is not Architecture: all"
[ "$(field "$prog" Architecture)" = "$arch" ] || fail "constructor is not for $arch"
grep -qF "constructor-data (= $version)" <<<"$(field "$prog" Depends)" || fail "constructor does not depend on exactly constructor-data $version"
grep -qE "libc6 \(>= " <<<"$(field "$prog" Depends)" || fail "constructor's Depends lacks what it links: $(field "$prog" Depends)"
[ "$(field "$dbg" Depends)" = "constructor (= $version)" ] || fail "constructor-dbgsym does not depend on exactly constructor $version"
[ "$(field "$prog" Section)" = games ] || fail "constructor is not in games"

# The program: stripped, hardened, and its build id names the debug package's file, which
# holds the debug information.
x=$work/x
mkdir -p "$x"
dpkg-deb -x "$prog" "$x/prog"
dpkg-deb -x "$dbg" "$x/dbg"
exe=$x/prog/usr/games/constructor
# (Each tool's output is read whole first: grep -q leaving a pipe early would fail it.)
sections=$(readelf -S "$exe") dynamic=$(readelf -d "$exe") segments=$(readelf -lW "$exe") symbols=$(readelf --dyn-syms -W "$exe")
if grep -qE '\.symtab|\.debug_info' <<<"$sections"; then fail "the packaged program is not stripped"; fi
grep -qE 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || fail "the program is not linked with -z now"
grep -q GNU_RELRO <<<"$segments" || fail "the program has no RELRO segment"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program is built without the stack protector"
grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "the program uses no fortified functions"
build_id=$(readelf -n "$exe" | sed -n 's/^ *Build ID: *//p')
debug=$x/dbg/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ -f "$debug" ] || fail "no debug file for build id $build_id"
grep -qE '\.debug_info' <<<"$(readelf -S "$debug")" || fail "$debug holds no debug information"
[ "$(field "$dbg" Build-Ids)" = "$build_id" ] || fail "constructor-dbgsym's Build-Ids is not $build_id"
grep -qx "Exec=/usr/games/constructor" "$x/prog/usr/share/applications/"*.desktop || fail "the desktop entry's Exec is not /usr/games/constructor"
grep -qF /usr/games/constructor <<<"$(zcat "$x/prog/usr/share/man/man6/constructor.6.gz")" || fail "the man page does not name /usr/games/constructor"

# lintian: no error and no warning on any of the three (informational tags are printed).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning -I "$prog" "$data" "$dbg" 2>&1 | tee "$work/lintian.log" || {
    fail "lintian: $(grep -E '^[EW]:' "$work/lintian.log" || true)"; }
else
  fail "lintian is not installed (scripts/install-deps --test installs it)"
fi

# Installed into a scratch root: dpkg takes the three (the system's libraries are not in that
# root, so their dependencies are forced), lists them installed, and the program runs from there.
r=$work/root
mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$r/var/lib/dpkg/triggers"
touch "$r/var/lib/dpkg/status" "$r/var/lib/dpkg/available"
as_root=""; [ "$(id -u)" -eq 0 ] || as_root=fakeroot
$as_root dpkg --root="$r" --force-not-root --force-depends --log=/dev/null -i "$data" "$prog" "$dbg" > "$work/dpkg.log" 2>&1 ||
  fail "dpkg --root -i: $(cat "$work/dpkg.log")"
status=$(dpkg-query --root="$r" -W -f='${Package} ${Version} ${Status}\n' | sort)
expected="constructor $version install ok installed
constructor-data $version install ok installed
constructor-dbgsym $version install ok installed"
[ "$status" = "$expected" ] || fail "dpkg --root lists: $status"
mkdir -p "$work/data"
"$r/usr/games/constructor" --headless --frames 30 --no-external --log-level info --data-dir "$work/data" \
  > "$work/run.log" 2>&1 || fail "the installed program failed: $(cat "$work/run.log")"
grep -qF "Resources from $r/usr/share/constructor" "$work/run.log" || fail "the installed program did not use the data package: $(cat "$work/run.log")"
echo "packages: $(cd "$out" && ls *.deb | tr '\n' ' ')"
rm -rf "$work"
