#!/usr/bin/env bash
# The bash completion of ctltool as bash runs it, against the built program:
# the script asks ctltool, and ctltool's answers come from its tables. The two
# helpers of the bash-completion package it uses are given their plain
# meaning here, so the test needs no package beyond bash.
#   bash_completion_test.sh CTLTOOL COMPLETION_SCRIPT
set -euo pipefail
ctltool=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/journal-33.zrv"
failures=0

# complete WORDS...: what Tab offers after the words (the last one is completed).
complete_line() {
  (cd "$work" && bash --norc -c '
    ctltool=$1
    shift
    _init_completion() { words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD - 1]}; }
    _filedir() { mapfile -t COMPREPLY < <(compgen -f -- "$cur"); }
    source "$0"
    COMP_WORDS=("$ctltool" "$@")
    COMP_CWORD=$#
    _ctltool
    printf "%s\n" "${COMPREPLY[@]}"' "$script" "$ctltool" "$@" </dev/null)
}

# expect EXPECTED WORDS...: Tab after WORDS offers EXPECTED, a line each, in any order.
expect() {
  local expected=$1 offered
  shift
  offered=$(complete_line "$@" | sed '/^$/d' | sort)
  if [ "$offered" != "$(sed '/^$/d' <<<"$expected" | sort)" ]; then
    echo "FAIL: ctltool $* <Tab> offers [$(tr '\n' ' ' <<<"$offered")], not [$(tr '\n' ' ' <<<"$expected")]"
    failures=$((failures + 1))
  else
    echo "ok: ctltool $* <Tab>: $(tr '\n' ' ' <<<"$offered")"
  fi
}

expect journal jo
expect "$(printf 'power\nports')" po
expect last find ""
expect "" find last ""
expect "$(printf 'reported\nstandard')" flash --odd-size ""
expect "$(printf 'auto\n16\n32\n64\n128\n256\n512\n1000\n1024')" journal --portion ""
expect "$(printf 'COM1\nCOM10\nCOM11\nCOM12\nCOM13\nCOM14\nCOM15\nCOM16')" clock --port COM1
expect "" clock --net ""
expect journal-33.zrv journal -o jour
expect journal-33.zrv check jour
expect "$(printf -- '--help\n--json')" check journal-33.zrv --
expect "$(printf -- '--head-only\n--help')" journal --json --h
exit $((failures > 0))
