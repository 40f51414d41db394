#!/usr/bin/env bash
# Sets a machine up for the whole project: the Debian packages the Linux build,
# its tests and demos need (scripts/setup-linux.sh, with the further packages
# named as arguments), then the Windows toolchain (scripts/windows-toolchain.sh),
# so the machine's first CI run tests the Windows build too. The toolchain's
# first build takes over an hour on two cores; later runs find it cached and
# do nothing.
set -euo pipefail
scripts=$(dirname "$0")
"$scripts/setup-linux.sh" "$@"
"$scripts/windows-toolchain.sh" >/dev/null
