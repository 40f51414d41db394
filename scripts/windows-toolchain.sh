#!/usr/bin/env bash
# Builds what the Windows cross-build needs and Debian ships only for Linux:
# a static, release Qt (Core, Gui, Widgets, Network, PrintSupport, Test and the
# windows platform), QCustomPlot and GoogleTest, each from Debian's own source
# of the version installed for Linux, compiled by Debian's mingw-w64, into one
# prefix in a cache outside the clone.
#
# The prefix is named by a hash of the recipe: the steps below that make its
# files, Qt's configure options, the CMake toolchain file and the versions of
# the sources and of the cross compiler. A second run finds the prefix and
# does nothing. A run that is cut off keeps its build folder, and the next run
# of the same recipe goes on where it stopped.
#
# Prints the prefix as the last line of standard output; everything else goes
# to standard error. With --check it builds nothing: it prints the prefix and
# succeeds when the cache has it, and fails otherwise. The cache folder is $CTL_WINDOWS_CACHE, by default
# ~/.cache/ctlaccess-windows. A first build takes about 3 500 CPU-seconds and
# 4 GB of disk while it runs; the prefix keeps about 130 MB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exec 3>&1 1>&2

"$root/scripts/install-packages.sh" \
  cmake ninja-build perl dpkg-dev \
  qt6-base-dev qt6-base-dev-tools libqcustomplot-dev googletest \
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64

source_version() { dpkg-query -W -f='${source:Version}' "$1"; }
qt_version=$(source_version qt6-base-dev)
qcustomplot_version=$(source_version libqcustomplot-dev)
googletest_version=$(source_version googletest)
toolchain_file="$root/cmake/windows-toolchain.cmake"

# Qt: Debian's host Qt of the same version gives the build tools (moc, rcc,
# uic). The +dfsg tarball lacks the wintab sources, hence no tablet events.
# PrintSupport stays: QCustomPlot's header includes it.
qt_options=(
  -release -static -static-runtime
  -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32-
  -qt-host-path /usr -nomake examples -nomake tests
  -no-feature-tabletevent -no-feature-sql -no-feature-xml -no-feature-concurrent
  -no-icu -no-openssl -no-dbus -no-opengl
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-doubleconversion
)

# Debian's sources through a private apt folder with deb-src entries for the
# archives the system installs from; the system's own lists stay as they are.
fetch_sources() {
  local apt_dir="$work/apt" list
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      "$list" >"$apt_dir/sources.list.d/$(basename "$list")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list \
      >"$apt_dir/sources.list.d/sources.list"
  fi
  local apt_options=(
    -o Dir::Etc::SourceList=/dev/null
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o APT::Sandbox::User=root
  )
  apt-get "${apt_options[@]}" -q update
  (cd "$work" && apt-get "${apt_options[@]}" -q source --download-only \
    "qt6-base=$qt_version" "qcustomplot=$qcustomplot_version" "googletest=$googletest_version")
  dpkg-source -x "$work"/qt6-base_*.dsc "$work/qt6-base-src"
  dpkg-source -x "$work"/qcustomplot_*.dsc "$work/qcustomplot-src"
  dpkg-source -x "$work"/googletest_*.dsc "$work/googletest-src"
}

build_qt() {
  # Qt's cross-build records the toolchain file by path: the prefix keeps its own copy.
  cp "$toolchain_file" "$prefix/windows-toolchain.cmake"
  mkdir -p "$work/qt6-base-build"
  if [ ! -f "$work/qt6-base-build/build.ninja" ]; then
    (cd "$work/qt6-base-build" && ../qt6-base-src/configure -prefix "$prefix" "${qt_options[@]}" \
      -- -DCMAKE_TOOLCHAIN_FILE="$prefix/windows-toolchain.cmake" \
         -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
  fi
  cmake --build "$work/qt6-base-build"
  cmake --install "$work/qt6-base-build"
}

cross_build() {
  cmake -S "$work/$1-src" -B "$work/$1-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_TOOLCHAIN_FILE=$prefix/lib/cmake/Qt6/qt.toolchain.cmake" "-DCMAKE_INSTALL_PREFIX=$prefix" "${@:2}"
  cmake --build "$work/$1-build"
  cmake --install "$work/$1-build"
}

# QCustomPlot as a static library: its own CMake files build a DLL that exports
# its classes, which a static program neither needs nor wants.
build_qcustomplot() {
  local lists="$work/qcustomplot-src/CMakeLists.txt"
  sed -i -e 's/add_library(${LIB_NAME} SHARED/add_library(${LIB_NAME} STATIC/' \
         -e '/add_definitions(-DQCUSTOMPLOT_COMPILE_LIBRARY)/d' "$lists"
  grep -q 'add_library(${LIB_NAME} STATIC' "$lists"
  cross_build qcustomplot -DUSE_QT_VERSION=6
}

build_googletest() { cross_build googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON; }

key=$({
  cat "$toolchain_file"
  echo "qt6-base=$qt_version qcustomplot=$qcustomplot_version googletest=$googletest_version"
  dpkg-query -W -f='${Package}=${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  printf '%s\n' "${qt_options[@]}"
  declare -f fetch_sources build_qt cross_build build_qcustomplot build_googletest
} | sha256sum | cut -c1-16)

cache=${CTL_WINDOWS_CACHE:-$HOME/.cache/ctlaccess-windows}
prefix="$cache/qt-$qt_version-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix" >&3
  exit 0
fi
[ "${1:-}" != --check ] || exit 1

mkdir -p "$cache"
exec 9>"$cache/.lock"
if ! flock -n 9; then
  echo "windows-toolchain: waiting for another build of the toolchain to finish" >&2
  flock 9
fi
if [ -f "$prefix/.complete" ]; then
  echo "$prefix" >&3
  exit 0
fi

# One build folder per recipe, kept until the prefix is complete.
work="$cache/work-$key"
mkdir -p "$work" "$prefix"
started=$(date +%s)
if [ ! -f "$work/.fetched" ]; then
  rm -rf "$work"/*-src
  fetch_sources
  touch "$work/.fetched"
fi
build_qt
rm -rf "$work"/qcustomplot-src "$work"/qcustomplot-build
dpkg-source -x "$work"/qcustomplot_*.dsc "$work/qcustomplot-src"
build_qcustomplot
build_googletest

touch "$prefix/.complete"
rm -rf "$cache"/work-*
echo "windows-toolchain: built in $(( $(date +%s) - started )) s into $prefix" >&2
echo "$prefix" >&3
