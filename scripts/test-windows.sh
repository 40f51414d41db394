#!/usr/bin/env bash
# The Windows tests, under Wine in a fresh prefix with its display on Xvfb.
# Builds the toolchain when its cache lacks it and cross-builds
# (scripts/windows-build.sh), then:
#   - runs every test binary that build-win/windows-tests.txt lists; the line
#     tests read through the real zrvCLNK.dll from a native ctlemu on a
#     pseudo-terminal linked as the prefix's COM5 (115200 baud) and from a
#     native ctlemu listening on TCP (COM6);
#   - reads the journal with ctlaccess.exe's real window (Cyrillic names)
#     and with ctltool.exe over COM5 and over TCP, byte-exact; reads the
#     software image and serves a round of two controllers, byte-exact; runs
#     the field kit (clock, linkcheck, a trace and its summary); stops a slow
#     ctltool.exe read (9600 baud, COM7) with Ctrl+C, checks that what came
#     whole is kept and that --resume ends the read byte-exact;
#   - reads with the zip's zrvCLNK.dll moved into _SYS; checks the exports of the
#     zip's DLLs; starts each program of the zip in the prefix and waits for
#     its main window, which a program shows only once it has bound its
#     libraries.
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

# The software image (an odd size, read at the size reported), byte for byte.
status=0
(cd "$build_win/bin" && "$wine" ./ctltool.exe flash --port COM5 --net 1 --odd-size reported -o "Z:$work/flash-com5.bin") ||
  status=$?
[ "$status" -ne 0 ] || cmp "$work/flash.bin" "$work/flash-com5.bin" || status=$?
outcome "$status" "ctltool.exe flash --port COM5 byte-exact"

# A round of two controllers, one behind COM5 and one behind the device
# server, each in a helper process of its own: every file byte-exact. Run
# again, it reads nothing that is still whole.
round="$work/round"
printf '%s\r\n' 'name,line,net,tasks' 'котельная-1,COM5,1,journal flash clock' \
  "boiler-2,tcp:$server,1,journal flash info" >"$work/plan.csv"
round_run() {
  (cd "$build_win/bin" && "$wine" ./ctltool.exe round "Z:$work/plan.csv" -o "Z:$round" --jobs 2 --odd-size reported \
    --report "Z:$work/report-$1.jsonl")
}
status=0
round_run first || status=$?
for name in котельная-1 boiler-2; do
  [ "$status" -ne 0 ] || cmp "$work/journal.dat" "$round/$name/journal.dat" || status=$?
  [ "$status" -ne 0 ] || cmp "$work/flash.bin" "$round/$name/flash.bin" || status=$?
done
[ "$status" -ne 0 ] || { [ -s "$round/котельная-1/clock.json" ] && [ -s "$round/boiler-2/info.json" ]; } || status=1
outcome "$status" "ctltool.exe round of two controllers byte-exact"
status=0
round_run second || status=$?
# Only the clock is read again: each round is a visit.
[ "$status" -ne 0 ] || [ "$(grep -c '"status":"skipped"' "$work/report-second.jsonl")" -eq 5 ] || status=1
outcome "$status" "ctltool.exe round run again skips what is whole"

# The field kit: the clock with its uncertainty, the link's check, and a
# read's trace summarised.
kit() {
  local what=$1 status=0
  shift
  (cd "$build_win/bin" && "$wine" ./ctltool.exe "$@" >"$work/kit.out") || status=$?
  [ "$status" -eq 0 ] || cat "$work/kit.out" >&2
  outcome "$status" "ctltool.exe $what"
}
kit "clock" clock --port COM5 --net 1 --json
kit "linkcheck" linkcheck --port COM5 --net 1
kit "journal --trace" journal --port COM5 --net 1 --trace "Z:$work/line.trace" -o "Z:$work/traced.dat"
kit "trace summary" trace "Z:$work/line.trace" --json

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
# The other layout a user may unpack: the link library in _SYS beside the
# programs (the journal library, which the loader binds, stays beside them).
sys_layout="$work/sys-layout"
cp -r "$folder" "$sys_layout"
mkdir "$sys_layout/_SYS"
mv "$sys_layout/zrvCLNK.dll" "$sys_layout/_SYS/"
status=0
(cd "$sys_layout" && "$wine" ./ctltool.exe journal --port COM5 --net 1 -o "Z:$work/sys-layout.dat") || status=$?
[ "$status" -ne 0 ] || cmp "$work/journal.dat" "$work/sys-layout.dat" || status=$?
outcome "$status" "ctltool.exe with zrvCLNK.dll in _SYS reads byte-exact"

# Each DLL of the zip exports exactly the names its map lists (the Linux
# tests hold the link library's map to the interface's names).
exports_listed() {
  local dll=$1 map=$2 status=0
  diff <(x86_64-w64-mingw32-objdump -p "$folder/$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p') \
    <(sed -n 's/^ *\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' "$map" | LC_ALL=C sort) || status=1
  outcome "$status" "$dll exports exactly what $(basename "$map") lists"
}
exports_listed zrvCLNK.dll "$root/zrvclnk/exports/exports.map"
exports_listed zarven.dll "$root/zarven/zarven.map"

started ctlaccess.exe '^ctlaccess: '
started ctljournal.exe '^ctljournal'
started linktest.exe '^FrmMain$'
started dlgtest.exe 'DLGTEST'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
