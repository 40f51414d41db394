#!/usr/bin/env bash
# The journal viewer as installed: the program and its link on PATH, its menu
# entry taking a file and naming the journal type, its icons, the journal type
# in shared-mime-info known by the signature, and the program started through
# its link showing its window.
#   journal_install_test.sh BUILD_DIR STARTUP_PROBE
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
probe=$work/startup_probe.so
cp "$2" "$probe"
# shellcheck source-path=SCRIPTDIR source=startup_check.sh
source "$here/startup_check.sh"

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
usr=$root/usr

[ -x "$usr/lib/ctlaccess/ctljournal" ] || fail "ctljournal missing"
[ "$(readlink -f "$usr/bin/ctljournal")" = "$(readlink -f "$usr/lib/ctlaccess/ctljournal")" ] || fail "bin/ctljournal"

desktop=$usr/share/applications/ctlaccess-journal.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx 'Exec=ctljournal %f' "$desktop" || fail "$desktop does not pass the file"
grep -qx 'MimeType=application/x-zarven-journal;' "$desktop" || fail "$desktop names no journal type"
[ -f "$usr/share/icons/hicolor/scalable/apps/ctlaccess-journal.svg" ] || fail "scalable icon missing"
for size in 48 256; do
  file "$usr/share/icons/hicolor/${size}x${size}/apps/ctlaccess-journal.png" | grep -q "PNG image data, $size x $size" ||
    fail "$size pixel icon missing"
done
echo "ok: menu entry and icons"

# shared-mime-info compiles the type; its magic holds the whole signature.
xml=$usr/share/mime/packages/ctlaccess-journal.xml
[ -f "$xml" ] || fail "$xml missing"
update-mime-database "$usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database refuses $xml"
grep -q 'application/x-zarven-journal' "$usr/share/mime/types" || fail "journal type not compiled"
grep -aq "$(printf 'ZRVJRNL\032')" "$usr/share/mime/magic" || fail "signature not in the compiled magic"
echo "ok: journal type by signature"

expect_started "$usr/bin/ctljournal"
