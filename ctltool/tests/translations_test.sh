#!/usr/bin/env bash
# ctltool's translations are up to date with its sources and complete: lupdate
# run over the sources changes neither .ts file, and no message waits for
# its translation.
#   translations_test.sh LUPDATE SOURCE_FOLDER
set -euo pipefail
lupdate=$1
sources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
for language in ru en; do
  committed="$sources/translations/ctltool_$language.ts"
  cp "$committed" "$work/ctltool_$language.ts"
  only=()
  [ "$language" = en ] && only=(-pluralonly)
  "$lupdate" -silent -no-obsolete -locations none "${only[@]}" "$sources" -ts "$work/ctltool_$language.ts" >/dev/null 2>&1
  if ! diff -u "$committed" "$work/ctltool_$language.ts"; then
    echo "FAIL: ctltool_$language.ts is not up to date: cmake --build build --target ctltool_update_translations"
    failures=$((failures + 1))
  fi
  if grep -q 'type="unfinished"' "$committed"; then
    echo "FAIL: ctltool_$language.ts has messages without a translation:"
    grep -B2 'type="unfinished"' "$committed" | grep '<source>' || true
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "ok: the translations are up to date and complete"
exit $((failures > 0))
