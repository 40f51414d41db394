#!/usr/bin/env bash
# Builds everything, starts the controller emulator on a pseudo-terminal with a
# journal of a few thousand records, and starts ctlaccess with COM2 mapped to
# it. ctlaccess runs from demo-run/, so its settings (ctlaccess.ini) and the
# link library's (zrvCLNK.ini) stay there. The emulator stops when ctlaccess ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Run the demo in a virtual one:" >&2
  echo "  xvfb-run -a scripts/demo.sh" >&2
  exit 1
fi

"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja
cmake --build "$root/build"

demo="$root/demo-run"
mkdir -p "$demo"
cp "$root/build/bin/ctlaccess" "$root/build/bin/zrvCLNK.so" "$demo/"

"$root/build/bin/ctlemu" --pty-link "$demo/COM2" --journal-records 3000 --record-size 64 > "$demo/ctlemu.out" &
emulator=$!
trap 'kill "$emulator" 2>/dev/null; wait "$emulator" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^ready' "$demo/ctlemu.out" 2>/dev/null && break
  kill -0 "$emulator" 2>/dev/null || { echo "ctlemu did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready' "$demo/ctlemu.out" || { echo "ctlemu did not get ready" >&2; exit 1; }

echo "Controller emulator on $demo/COM2 (network number 33). In ctlaccess: Открыть, then the journal button."
ZRVCLNK_COM2="$demo/COM2" "$demo/ctlaccess"
