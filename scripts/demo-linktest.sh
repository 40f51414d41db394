#!/usr/bin/env bash
# Builds linktest, the link library and the controller emulator, starts the
# emulator on a pseudo-terminal and starts linktest with COM2 mapped to it.
# linktest runs from demo-run/linktest/, so the link library's settings
# (zrvCLNK.ini) stay there. The emulator stops when linktest ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Run the demo in a virtual one:" >&2
  echo "  xvfb-run -a scripts/demo-linktest.sh" >&2
  exit 1
fi

"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja
cmake --build "$root/build" --target linktest zrvCLNK ctlemu

demo="$root/demo-run/linktest"
mkdir -p "$demo"
cp "$root/build/bin/linktest" "$root/build/bin/zrvCLNK.so" "$demo/"

"$root/build/bin/ctlemu" --pty-link "$demo/COM2" > "$demo/ctlemu.out" &
emulator=$!
trap 'kill "$emulator" 2>/dev/null; wait "$emulator" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  grep -q '^ready' "$demo/ctlemu.out" 2>/dev/null && break
  kill -0 "$emulator" 2>/dev/null || { echo "ctlemu did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^ready' "$demo/ctlemu.out" || { echo "ctlemu did not get ready" >&2; exit 1; }

echo "Controller emulator on $demo/COM2 (network number 33). In linktest: Открыть, then ЧТЕНИЕ;"
echo "variable n holds n + 0.5."
ZRVCLNK_COM2="$demo/COM2" "$demo/linktest"
