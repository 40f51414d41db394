#!/usr/bin/env bash
# Builds linktest, the link library and the controller emulator (in
# build-demo/), starts the emulator on a pseudo-terminal at 115200 baud and
# starts linktest with COM2 mapped to it. linktest runs from
# demo-run/linktest/, so the link library's settings (zrvCLNK.ini) stay there.
# The emulator stops when linktest ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/demo-common.sh
source "$root/scripts/demo-common.sh"

demo_prepare demo-linktest.sh linktest
demo="$root/demo-run/linktest"
demo_start_emulator "$demo"
cp "$build/bin/linktest" "$build/bin/zrvCLNK.so" "$demo/"

echo "Controller emulator on $demo/COM2 at $demo_baud baud (network number 33). In linktest: Открыть, then ЧТЕНИЕ;"
echo "variable n holds n + 0.5."
ZRVCLNK_COM2="$demo/COM2,$demo_baud" "$demo/linktest"
