#!/usr/bin/env bash
# scripts/check-sources.sh finds each fact written out a second time: in a
# tree of its own, one planted line per check is a finding with its file and
# line, and the project's own tree has none.
#   check_sources_test.sh SOURCE_TREE
set -euo pipefail
source_tree=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/ctlaccess/core" "$work/ctltool" "$work/platform" "$work/zrvclnk" "$work/linktest" "$work/dlgtest"
cp "$source_tree/scripts/check-sources.sh" "$work/scripts/"
cp "$source_tree/ctlaccess/core/operation.cpp" "$work/ctlaccess/core/"
cat >"$work/ctltool/planted.cpp" <<'PLANTED'
bool netNumberTaken(int number) { return number >= 1 && number <= 250; }
const char* help = "network number, 1 to 250";
uint8_t netNumber = 33;
const int sizes[] = {16, 32, 64, 128};
QString operation = QStringLiteral("Чтение FLASH");
QSaveFile file(path);
bool save(const QString& path, QString& error);
PLANTED
failures=0
findings=$(cd "$work" && bash scripts/check-sources.sh 2>&1) && {
  echo "FAIL: the planted tree passed"
  failures=$((failures + 1))
}
for expected in "planted.cpp:1: the network numbers' range written as a number" \
                "planted.cpp:2: the network numbers' range written in a text" \
                "planted.cpp:3: the start network number written as a number" \
                "planted.cpp:4: the portion sizes written out" \
                "planted.cpp:5: the text \"Чтение FLASH\" is defined" \
                "planted.cpp:6: a file written whole by other means" \
                "planted.cpp:7: a failure told beside the result"; do
  if grep -qF -- "$expected" <<<"$findings"; then
    echo "ok: $expected"
  else
    echo "FAIL: no finding \"$expected\" in:"
    echo "$findings"
    failures=$((failures + 1))
  fi
done
if ! (cd "$source_tree" && bash scripts/check-sources.sh); then
  echo "FAIL: the project's tree has findings"
  failures=$((failures + 1))
fi
exit $((failures > 0))
