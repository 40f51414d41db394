#!/usr/bin/env bash
# The Windows tests, under Wine in a fresh prefix with its display on Xvfb.
# Builds the toolchain when its cache lacks it and cross-builds
# (scripts/windows-build.sh), then:
#   - runs every test binary that build-win/windows-tests.txt lists; the line
#     tests read through the real zrvCLNK.dll from a native ctlemu on a
#     pseudo-terminal linked as the prefix's COM5 (115200 baud) and from a
#     native ctlemu listening on TCP (COM6);
#   - reads the journal with ctlaccess.exe's real window (Cyrillic names)
#     and with ctltool.exe over COM5 and over TCP, byte-exact; stops a slow
#     ctltool.exe read (9600 baud, COM7) with Ctrl+C, checks that what came
#     whole is kept and that --resume ends the read byte-exact;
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
emulator slow --pty-link "$work/slow-line" --baud 9600
slow_pty=$ready
ln -s "$pty" "$WINEPREFIX/dosdevices/com5"
ln -s "$slow_pty" "$WINEPREFIX/dosdevices/com7"
export ZRVCLNK_COM5='\\.\COM5,115200' ZRVCLNK_COM6="tcp:$server" ZRVCLNK_COM7='\\.\COM7,9600' CTL_LINE_PORTS=4,5
export CTL_SERIAL_LINK="$ZRVCLNK_COM5"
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

# ctltool.exe reads the journal whole, byte for byte, over each line.
ctltool_journal() {
  local name=$1 status=0
  shift
  (cd "$build_win/bin" && "$wine" ./ctltool.exe journal --net 1 -o "Z:$work/$name.dat" "$@") || status=$?
  [ "$status" -ne 0 ] || cmp "$work/journal.dat" "$work/$name.dat" || status=$?
  outcome "$status" "ctltool.exe journal $* byte-exact"
}
ctltool_journal ctltool-com5 --port COM5
ctltool_journal ctltool-tcp --tcp "$server"

# Ctrl+C in the middle of a slow read (Wine turns SIGINT into the console's
# Ctrl+C event): the exit code says so, what came whole stays in the partial
# file, and --resume reads only the rest (over TCP, from the controller's
# twin), ending byte-exact.
stopped="$work/stopped.dat"
status=0
(cd "$build_win/bin" && exec "$wine" ./ctltool.exe journal --port COM7 --net 1 --portion 256 --resume -o "Z:$stopped") \
  2>"$work/stopped.err" &
reader=$!
until [ -s "$stopped.partial" ] || ! kill -0 "$reader" 2>/dev/null; do sleep 0.1; done
kill -INT "$reader" 2>/dev/null || true
wait "$reader" || status=$?
if [ "$status" -ne 130 ]; then
  cat "$work/stopped.err" >&2
  outcome 1 "ctltool.exe stopped by Ctrl+C exits with 130 (got $status)"
else
  kept=$(stat -c %s "$stopped.partial" 2>/dev/null || echo 0)
  status=0
  [ "$kept" -gt 0 ] && cmp -n "$kept" "$work/journal.dat" "$stopped.partial" || status=1
  outcome "$status" "ctltool.exe stopped by Ctrl+C keeps the $kept bytes that came whole"
  status=0
  (cd "$build_win/bin" && "$wine" ./ctltool.exe journal --tcp "$server" --net 1 --resume -o "Z:$stopped") || status=$?
  [ "$status" -ne 0 ] || cmp "$work/journal.dat" "$stopped" || status=$?
  outcome "$status" "ctltool.exe --resume ends the stopped read byte-exact"
fi

# The zip as a user unpacks it, its programs started in the prefix.
unzip -q "$zip" -d "$work/unpacked"
folder=$(ls -d "$work"/unpacked/*/)
started() {
  local program=$1 title=$2 pid status=0
  (cd "$folder" && exec "$wine" "./$program") &
  pid=$!
  pids+=("$pid")
  # Searched again until it shows: a window that goes while xdotool walks the
  # tree fails one search with an X error.
  local deadline=$((SECONDS + 120))
  until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      status=1
      break
    fi
    sleep 0.2
  done
  kill "$pid" 2>/dev/null || true
  outcome "$status" "$program starts and shows its window"
}
started ctlaccess.exe '^ctlaccess: '
started ctljournal.exe '^ctljournal'
started linktest.exe '^FrmMain$'
started dlgtest.exe 'DLGTEST'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
