#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr and checks it the way
# an installed machine sees it: the private folder and the links on PATH, the
# menu entries and icons, the programs started through their links finding the
# link library and the journal library, a user's settings going to
# ~/.config/ctlaccess/, and a broken install (link library removed) giving the
# binding box instead of a crash.
#   install_test.sh BUILD_DIR STARTUP_PROBE [--ctltool]
set -euo pipefail
build=$1
with_ctltool=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
# A copy inside $work, which the other user below can read.
probe=$work/startup_probe.so
cp "$2" "$probe"
# shellcheck source-path=SCRIPTDIR source=startup_check.sh
source "$here/startup_check.sh"

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
usr=$root/usr
private=$usr/lib/ctlaccess

programs=(ctlaccess linktest dlgtest ctlemu)
[ "$with_ctltool" = --ctltool ] && programs+=(ctltool)

# The private folder and the links on PATH.
for program in "${programs[@]}"; do
  [ -x "$private/$program" ] || fail "$private/$program missing"
  [ -L "$usr/bin/$program" ] || fail "$usr/bin/$program is not a link"
  [ "$(readlink -f "$usr/bin/$program")" = "$(readlink -f "$private/$program")" ] || fail "$usr/bin/$program points elsewhere"
done
for library in zrvCLNK.so libzarven.so; do
  [ -f "$private/$library" ] || fail "$private/$library missing"
done
# ldd on the real file: run through ld.so, a link would set $ORIGIN to bin/.
# Started through the link (below) the program sees the real folder.
zarven=$(ldd "$private/ctlaccess" | awk '/libzarven\.so/ {print $3}')
[ "$(readlink -f "$zarven")" = "$(readlink -f "$private/libzarven.so")" ] ||
  fail "installed ctlaccess finds libzarven.so at '$zarven', not in its own folder"
# Run paths: the programs' own folder where libzarven.so is linked, else none;
# never the build tree, never an empty entry (the current folder).
origin=\$ORIGIN
for file in "$private"/*; do
  [ -L "$file" ] && continue
  runpath=$(readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
  [ -z "$runpath" ] || [ "$runpath" = "$origin" ] || fail "installed $file has the run path '$runpath'"
done
echo "ok: layout"

# Menu entries and icons.
for entry in ctlaccess ctlaccess-linktest ctlaccess-dlgtest; do
  desktop=$usr/share/applications/$entry.desktop
  [ -f "$desktop" ] || fail "$desktop missing"
  desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
  grep -qx "Icon=$entry" "$desktop" || fail "$desktop names another icon"
  [ -x "$usr/bin/$(sed -n 's/^Exec=//p' "$desktop")" ] || fail "$desktop starts a program not installed"
  [ -f "$usr/share/icons/hicolor/scalable/apps/$entry.svg" ] || fail "scalable icon $entry missing"
  for size in 48 256; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/$entry.png
    [ -f "$png" ] || fail "$png missing"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png is not a $size pixel PNG"
  done
done
echo "ok: menu entries and icons"

# The programs through their links.
expect_started "$usr/bin/ctlaccess"
expect_started "$usr/bin/linktest"
expect_started "$usr/bin/dlgtest"
"$usr/bin/ctlemu" --help >/dev/null || fail "installed ctlemu --help"
echo "ok: ctlemu --help"
if [ "$with_ctltool" = --ctltool ]; then
  env -u ZRV_DIR HOME="$work/home" "$usr/bin/ctltool" ports >/dev/null || fail "installed ctltool ports"
  echo "ok: ctltool ports"
fi

# Settings of an installed program: its folder cannot be written, so they go
# to the user's config folder. root writes anywhere, so then the user is nobody.
rm -rf "${work:?}/home" "$work/runtime" "$private"/*.ini
runner=()
if [ "$(id -u)" -eq 0 ]; then
  runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chmod 755 "$work"
  mkdir "$work/home" "$work/runtime"
  chmod 700 "$work/home" "$work/runtime"
  chown nobody "$work/home" "$work/runtime"
else
  chmod a-w "$private"
fi
output=$(run_watched "$usr/bin/ctlaccess" "${runner[@]}") || fail "ctlaccess as a user: $output"
chmod u+w "$private"
[ -f "$work/home/.config/ctlaccess/ctlaccess.ini" ] || fail "no settings in ~/.config/ctlaccess/: $output"
[ ! -e "$private/ctlaccess.ini" ] || fail "settings written into the program folder"
echo "ok: settings in ~/.config/ctlaccess/"

# A broken install: the binding box names the library, and the program ends.
cp -a "$root" "$work/broken"
rm "$work/broken/usr/lib/ctlaccess/zrvCLNK.so"
status=0
output=$(run_watched "$work/broken/usr/bin/ctlaccess") || status=$?
[ "$status" -lt 124 ] || fail "ctlaccess without its link library ended with status $status: $output"
grep -q '^probe: window modal=1 title=ctlaccess: Загрузка DLL - "zrvCLNK.so"' <<<"$output" ||
  fail "no binding box naming zrvCLNK.so: $output"
echo "ok: broken install gives the binding box"
