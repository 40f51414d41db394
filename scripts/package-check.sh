#!/usr/bin/env bash
# Builds the Debian package from build/ and checks it without touching the
# machine's own system folders: shows its fields, declared dependencies and
# contents, unpacks it into a temporary root and starts the unpacked programs
# there (ctlaccess on the offscreen platform must bind its link library with
# no message box).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
probe="$build/lib/libstartup_probe.so"
# shellcheck source-path=SCRIPTDIR source=../packaging/tests/startup_check.sh
source "$root/packaging/tests/startup_check.sh"

(cd "$build" && cpack -G DEB -B "$work/package")
deb=$(ls "$work"/package/*.deb)
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins; do
  grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
"$unpacked/usr/bin/ctlemu" --help >/dev/null || fail "unpacked ctlemu --help"
if [ -e "$unpacked/usr/bin/ctltool" ]; then
  "$unpacked/usr/bin/ctltool" --help >/dev/null || fail "unpacked ctltool --help"
  echo "ok: ctltool --help"
fi
expect_started "$unpacked/usr/bin/ctlaccess"
if [ -e "$unpacked/usr/bin/ctljournal" ]; then
  grep -q libqcustomplot <<<"$depends" || fail "the package does not depend on QCustomPlot: $depends"
  expect_started "$unpacked/usr/bin/ctljournal"
fi
echo "ok: $(basename "$deb")"
