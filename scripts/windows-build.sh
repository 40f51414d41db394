#!/usr/bin/env bash
# Cross-builds for 64-bit Windows with the toolchain of
# scripts/windows-toolchain.sh (built first when its cache lacks it): the
# programs ctlaccess, ctltool, ctljournal, linktest and dlgtest, zrvCLNK.dll and zarven.dll, and the
# tests that run under Wine. Then makes the portable folder and its zip,
# build-win/ctlaccess-<version>-win64.zip: the programs with both DLLs beside
# them and a short README, nothing to install. Prints the zip's path last.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-packages.sh" zip

prefix=$("$root/scripts/windows-toolchain.sh" | tail -n 1)
build="$root/build-win"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCTL_BENCHMARKS=OFF \
  "-DCMAKE_TOOLCHAIN_FILE=$prefix/lib/cmake/Qt6/qt.toolchain.cmake" >&2
# Only what the folder and the Windows tests need.
cmake --build "$build" --target ctlaccess ctltool ctljournal linktest dlgtest zrvCLNK zarven windows_tests >&2

version=$(sed -n 's/^project(ctlaccess .*VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name="ctlaccess-$version-win64"
folder="$build/$name"
rm -rf "$folder" "$build/$name.zip"
mkdir -p "$folder"
for file in ctlaccess.exe ctltool.exe ctljournal.exe linktest.exe dlgtest.exe zrvCLNK.dll zarven.dll; do
  x86_64-w64-mingw32-strip -o "$folder/$file" "$build/bin/$file"
done
# Notepad reads UTF-8 with Windows line ends.
sed 's/$/\r/' "$root/packaging/windows/README.txt" >"$folder/README.txt"
(cd "$build" && zip -q -r -X "$name.zip" "$name")
echo "$build/$name.zip"
