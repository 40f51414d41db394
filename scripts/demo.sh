#!/usr/bin/env bash
# Builds the three programs the demo runs (in build-demo/, no tests or
# benchmarks), starts the controller emulator on a pseudo-terminal at 115200
# baud with a journal of a few thousand records, and starts ctlaccess with COM2
# mapped to it at the same rate, so transfers take the time they take on a real
# line. ctlaccess runs from demo-run/, so its settings (ctlaccess.ini) and the
# link library's (zrvCLNK.ini) stay there. The emulator stops when ctlaccess ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
baud=115200

# First, so that xvfb-run is there for a machine without a display.
"$root/scripts/setup.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Run the demo in a virtual one:" >&2
  echo "  xvfb-run -a scripts/demo.sh" >&2
  exit 1
fi

build="$root/build-demo"
cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCTL_BENCHMARKS=OFF
cmake --build "$build" --target ctlaccess zrvCLNK ctlemu

demo="$root/demo-run"
mkdir -p "$demo"
# A virtual display has no login session; Qt wants a private runtime folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$demo/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
cp "$build/bin/ctlaccess" "$build/bin/zrvCLNK.so" "$demo/"

"$build/bin/ctlemu" --pty-link "$demo/COM2" --baud "$baud" --journal-records 3000 --record-size 64 \
  > "$demo/ctlemu.out" &
emulator=$!
trap 'kill "$emulator" 2>/dev/null; wait "$emulator" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^ready' "$demo/ctlemu.out" 2>/dev/null && break
  kill -0 "$emulator" 2>/dev/null || { echo "ctlemu did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready' "$demo/ctlemu.out" || { echo "ctlemu did not get ready" >&2; exit 1; }

echo "Controller emulator on $demo/COM2 at $baud baud (network number 33)."
echo "In ctlaccess: Открыть, then the journal button."
ZRVCLNK_COM2="$demo/COM2,$baud" "$demo/ctlaccess"
