#!/usr/bin/env bash
# The Windows tests, under Wine in a fresh prefix with its display on Xvfb.
# Builds the toolchain when its cache lacks it and cross-builds
# (scripts/windows-build.sh), then:
#   - runs every test binary that build-win/windows-tests.txt lists; the line
#     tests read through the real zrvCLNK.dll from a native ctlemu on a
#     pseudo-terminal linked as the prefix's COM5 (115200 baud) and from a
#     native ctlemu listening on TCP (COM6);
#   - starts each program of the zip in the prefix and waits for its main
#     window, which a program shows only once it has bound its libraries.
# Exits non-zero when anything fails; its last line counts the binaries and
# programs that passed and failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-packages.sh" wine wine64 xvfb xauth xdotool unzip

zip=$("$root/scripts/windows-build.sh" | tail -n 1)
build_win="$root/build-win"
# The native side: the emulator and the files it serves.
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target ctlemu ctl_line_fixture

work=$(mktemp -d)
pids=()
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a command in the background (its pid kept for the end) and waits
# for the first line it writes to `fifo`, left in $first_line.
first_line=""
start_and_wait() {
  local fifo=$1
  shift
  mkfifo "$fifo"
  "$@" &
  pids+=($!)
  exec {reader}<"$fifo"
  read -r -t 120 -u "$reader" first_line || { echo "test-windows: no word from $1" >&2; return 1; }
}

start_and_wait "$work/display" sh -c 'exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$0" 2>/dev/null' \
  "$work/display"
export DISPLAY=":$first_line"

# A new prefix: Windows 10, and the variables Wine does not pass on from
# outside (those beginning with QT_) set in the user's environment.
"$wine" wineboot --init
"$wineserver" -w
"$wine" reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f >/dev/null
"$wine" reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /t REG_SZ /d 1 /f >/dev/null
"$wine" reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /t REG_SZ /d windows /f >/dev/null
"$wineserver" -w

# Two native controllers serving the same files.
"$root/build/bin/ctl_line_fixture" "$work/journal.dat" "$work/flash.bin"
emulator() {
  local fifo="$work/emulator-$1"
  shift
  start_and_wait "$fifo" sh -c 'exec "$@" >"$0"' "$fifo" \
    "$root/build/bin/ctlemu" --net 1 --journal-file "$work/journal.dat" --flash-file "$work/flash.bin" "$@"
  ready=${first_line#ready }
}
emulator serial --pty-link "$work/line" --baud 115200
pty=$ready
emulator server --tcp-listen 127.0.0.1:0
server=$ready
ln -s "$pty" "$WINEPREFIX/dosdevices/com5"
export ZRVCLNK_COM5='\\.\COM5,115200' ZRVCLNK_COM6="tcp:$server" CTL_LINE_PORTS=4,5
export CTL_JOURNAL_FILE="Z:$work/journal.dat" CTL_FLASH_FILE="Z:$work/flash.bin"

passed=0
failed=0
outcome() {
  if [ "$1" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "test-windows: FAILED: $2" >&2
  fi
}

while read -r test; do
  [ -n "$test" ] || continue
  echo "== $test"
  status=0
  (cd "$build_win/bin" && "$wine" "./$test" --gtest_brief=1) || status=$?
  outcome "$status" "$test"
done <"$build_win/windows-tests.txt"

# The zip as a user unpacks it, its programs started in the prefix.
unzip -q "$zip" -d "$work/unpacked"
folder=$(ls -d "$work"/unpacked/*/)
started() {
  local program=$1 title=$2 pid status=0
  (cd "$folder" && exec "$wine" "./$program") &
  pid=$!
  pids+=("$pid")
  timeout 120 xdotool search --sync --onlyvisible --name "$title" >/dev/null || status=$?
  kill "$pid" 2>/dev/null || true
  outcome "$status" "$program starts and shows its window"
}
started ctlaccess.exe '^ctlaccess: '
started linktest.exe '^FrmMain$'
started dlgtest.exe 'DLGTEST'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
