#!/usr/bin/env bash
# Builds the three programs the demo runs (in build-demo/, no tests or
# benchmarks), starts the controller emulator on a pseudo-terminal at 115200
# baud with a journal of a few thousand records, and starts ctlaccess with COM2
# mapped to it at the same rate, so transfers take the time they take on a real
# line. ctlaccess runs from demo-run/, so its settings (ctlaccess.ini) and the
# link library's (zrvCLNK.ini) stay there. The emulator stops when ctlaccess ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/demo-common.sh
source "$root/scripts/demo-common.sh"

demo_prepare demo.sh ctlaccess
demo="$root/demo-run"
demo_start_emulator "$demo" --journal-records 3000 --record-size 64
cp "$build/bin/ctlaccess" "$build/bin/zrvCLNK.so" "$demo/"

echo "Controller emulator on $demo/COM2 at $demo_baud baud (network number 33)."
echo "In ctlaccess: Открыть, then the journal button."
ZRVCLNK_COM2="$demo/COM2,$demo_baud" "$demo/ctlaccess"
