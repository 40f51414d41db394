#!/usr/bin/env bash
# Builds the Debian package from build/ and checks it without touching the
# machine's own system folders: shows its fields, declared dependencies and
# contents; runs lintian on it (no error, no warning); unpacks it into a
# temporary root and checks there that every program in bin/ has a manual page
# that man renders, that the AppStream metadata validates, that bash completes
# ctltool's commands, options, ports and files, and that the unpacked programs
# start (ctlaccess on the offscreen platform must bind its link library with
# no message box).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-linux.sh" lintian appstream man-db bash-completion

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

lintian_status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
# As root lintian warns about itself, not about the package.
grep -v 'running with root privileges is not recommended' "$work/lintian.txt" || true
[ "$lintian_status" -eq 0 ] || fail "lintian finds errors or warnings in $(basename "$deb")"
echo "ok: lintian"

unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
version=$(dpkg-deb -f "$deb" Version)

# The changelog and the AppStream releases name the package's version.
zcat "$unpacked/usr/share/doc/ctlaccess/changelog.gz" | head -n 1 | grep -q "^ctlaccess ($version)" ||
  fail "the changelog's first entry is not version $version"

# A manual page for every program on PATH, rendered by man without a warning.
for program in "$unpacked"/usr/bin/*; do
  name=$(basename "$program")
  page="$unpacked/usr/share/man/man1/$name.1.gz"
  [ -f "$page" ] || fail "no manual page for $name"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$work/page.txt") || fail "man -l $name.1.gz: $warnings"
  [ -z "$warnings" ] || fail "man -l $name.1.gz warns: $warnings"
  grep -q "$name" "$work/page.txt" || fail "the page of $name does not name it"
  echo "ok: man -l $name.1.gz"
done

# AppStream: each file valid, each names the package's version as its latest
# release and launches a menu entry of the package.
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.xml
for metainfo in "$unpacked"/usr/share/metainfo/*.xml; do
  grep -q "<release version=\"$version\"" "$metainfo" || fail "$(basename "$metainfo") has no release $version"
  desktop=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  [ -f "$unpacked/usr/share/applications/$desktop" ] || fail "$(basename "$metainfo") launches $desktop, not in the package"
done
echo "ok: appstreamcli validate"

# bash completion of the unpacked ctltool, as an interactive shell loads it.
completion="$unpacked/usr/share/bash-completion/completions/ctltool"
[ -f "$completion" ] || fail "no bash completion for ctltool"
touch "$work/journal-33.zrv" "$work/plan.csv"
# complete WORDS...: what Tab offers after the words (the last one is completed).
complete_line() {
  (cd "$work" && PATH="$unpacked/usr/bin:$PATH" bash --norc -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _ctltool ctltool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@" </dev/null)
}
# expect_completion EXPECTED WORDS...: Tab after WORDS offers EXPECTED (a
# line for each offer, in any order).
expect_completion() {
  local expected=$1 offered
  shift
  offered=$(complete_line "$@" | sort)
  [ "$offered" = "$(sort <<<"$expected")" ] || fail "$* <Tab> offers [$offered], not [$expected]"
  echo "ok: $* <Tab>: $(tr '\n' ' ' <<<"$offered")"
}
expect_completion journal ctltool jo
expect_completion "$(printf 'COM1\nCOM10\nCOM11\nCOM12\nCOM13\nCOM14\nCOM15\nCOM16')" ctltool clock --port COM1
expect_completion journal-33.zrv ctltool journal -o jour
expect_completion journal-33.zrv ctltool check jour
expect_completion plan.csv ctltool round pl
expect_completion plan.csv ctltool round plan.csv -o r --report pl
expect_completion "$(printf 'reported\nstandard')" ctltool flash --odd-size ""
expect_completion "$(printf '16\n32\n64\n128\n256\n512\n1000\n1024\nauto')" ctltool journal --portion ""
expect_completion last ctltool find l
expect_completion "" ctltool find last ""
expect_completion "" ctltool clock --net ""
expect_completion "$(printf -- '--help\n--json')" ctltool check x.dat --
# Every command and option that --help lists is offered.
help=$("$unpacked/usr/bin/ctltool" --help)
while read -r command; do
  complete_line ctltool "$command" | grep -qx "$command" || fail "ctltool $command<Tab> does not offer $command"
done < <(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p' <<<"$help" | sort -u)
while read -r option; do
  complete_line ctltool "$option" | grep -qx -- "$option" || fail "ctltool $option<Tab> does not offer it"
done < <(grep -oE -- '(^|[ [])--[a-z][a-z0-9-]*' <<<"$help" | tr -d ' [' | sort -u)
echo "ok: every command and option of ctltool --help completes"

"$unpacked/usr/bin/ctlemu" --help >/dev/null || fail "unpacked ctlemu --help"
"$unpacked/usr/bin/ctltool" --help >/dev/null || fail "unpacked ctltool --help"
expect_started "$unpacked/usr/bin/ctlaccess"
if [ -e "$unpacked/usr/bin/ctljournal" ]; then
  grep -q libqcustomplot <<<"$depends" || fail "the package does not depend on QCustomPlot: $depends"
  expect_started "$unpacked/usr/bin/ctljournal"
fi
echo "ok: $(basename "$deb")"
