#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and demos with on
# Linux (scripts/setup.sh adds the Windows toolchain),
# and the further packages named as arguments (the package check's tools).
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-translations-l10n qt6-svg-dev libqcustomplot-dev
  # lupdate and lrelease for the programs' own translations
  qt6-l10n-tools
  libgl-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth ser2net
  # the fonts of the font-set tests (tests/support/font_sets)
  fonts-dejavu-core fonts-noto-mono fonts-liberation
  desktop-file-utils shared-mime-info librsvg2-bin file help2man
  "$@"
)

"$(dirname "$0")/install-packages.sh" "${packages[@]}"
