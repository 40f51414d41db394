#!/usr/bin/env bash
# Checks of the source tree that no compiler makes. Each finding is one line,
# "check-sources: FILE:LINE: what is wrong", on standard error; the exit code
# is 1 when there is any finding, 0 otherwise. Build folders (build*/) and .git
# are not looked at.
#   scripts/check-sources.sh
#
# 1. ctltool stands on the shared libraries only: no file under ctltool/
#    includes a header of zrvclnk/, linktest/ or dlgtest/, and no CMake file
#    under ctltool/ names a library those folders build.
#
# 2. Little-endian fields are read and written through wire/bytes.h. Allowed to
#    code them by hand: wire/ itself (its byte helpers, the objects' layouts,
#    the frame codec's length and CRC) and the journal format's own files,
#    zarven/journal_format.h and zarven/journal_format.cpp. Anywhere else a
#    C/C++ line is a finding when, outside comments and literals, it
#      - shifts by 8, 16 or 24 bits, or by 8 times a byte's index (<<, >>, <<=,
#        >>=), and beside the shift indexes bytes ([) or casts to a byte type
#        (uint8_t, quint8, uchar, char, std::byte): the shift-and-or or the
#        shift-and-cast of a hand-made field; or
#      - reads bytes as wider numbers through a pointer cast
#        (reinterpret_cast to a pointer to uint16_t, uint32_t, uint64_t, their
#        Qt and signed kinds, float or double).
#    Shifts by other amounts (bit tests, hashes, the 32-bit halves of a 64-bit
#    word) and shifts with none of those beside them pass.
#
# 3. The payload limit is defined once: the number 1071, and the limits that
#    follow from it (1065 and 1061 data bytes, 1077 for the largest frame), are
#    written in C/C++ code only in wire/protocol.h. Numbers in comments and in
#    string literals (such as the link library's error text "от 2 до 1071
#    байт") are no definitions and pass, as do the documents.
#
# The checks below look at the programs' own sources: ctlaccess/, ctltool/,
# link/, platform/, wire/, widgets/ and zarven/, without tests/, fuzz/ or
# bench/ (a test names the numbers it checks).
#
# 4. The network numbers a controller answers to (1 to 250) are defined in
#    wire/protocol.h and the program's start value (33) in
#    ctlaccess/core/link_context.h. Elsewhere a finding is 250 in a comparison
#    or a range of code ("> 250", "1, 250"), "1 to 250" or "1 .. 250" in a
#    text, or 33 given to something named for a network number.
#
# 5. The portion sizes are defined in ctlaccess/core/link_panel.h: a list of
#    them written out anywhere else ("16, 32, 64", "    16" of the list's
#    items, "auto, 16, 32") is a finding, as is a list item chosen by a
#    number ("PortionSizeItem = 7", "setCurrentIndex(7)").
#
# 6. The names of the operations with the controller, and the text of a
#    controller whose handler knows no version, are written in
#    ctlaccess/core/operation.cpp and ctlaccess/services/controller_info.cpp
#    only; ctlaccess/window/ may use the same words as captions of its own.
#
# 7. One whole-file writer, platform/output_file*.cpp: QSaveFile,
#    QTemporaryFile, mkstemp and O_TMPFILE appear nowhere else.
#
# 8. One error convention below the windows: a value or a failure
#    (platform/expected.h). No function below a window folder hands out an
#    errorText() beside a flag, nor fills a QString it is given by reference
#    or pointer with a problem (a parameter named problem, error, why, reason
#    or message).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

findings=0
finding() {
  printf 'check-sources: %s\n' "$1" >&2
  findings=$((findings + 1))
}

# The C and C++ sources of the tree, in a stable order.
mapfile -t sources < <(
  find . \( -path './build*' -o -path './.git' \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \) -print |
    sed 's|^\./||' | LC_ALL=C sort
)

# The sources whose text matches the extended regex `pattern` anywhere, one
# per line: the few worth a closer look.
sources_matching() {
  ((${#sources[@]} > 0)) || return 0
  grep -lE -- "$1" "${sources[@]}" || true
}

# A C/C++ file with its comments removed and its string and character
# literals emptied, line for line, so that line numbers stay.
code_of() {
  awk '
    {
      line = $0; out = ""; n = length(line); i = 1
      while (i <= n) {
        c = substr(line, i, 1)
        if (inBlock) {
          if (substr(line, i, 2) == "*/") { inBlock = 0; i += 2 } else { i++ }
          continue
        }
        if (substr(line, i, 2) == "//") break
        if (substr(line, i, 2) == "/*") { inBlock = 1; i += 2; continue }
        # A quote after a digit is a digit separator, not a character literal.
        if (c == "\"" || (c == "\047" && substr(line, i - 1, 1) !~ /[0-9A-Fa-f]/)) {
          out = out c c; i++
          while (i <= n) {
            d = substr(line, i, 1)
            if (d == "\\") { i += 2; continue }
            i++
            if (d == c) break
          }
          continue
        }
        out = out c; i++
      }
      print out
    }' "$1"
}

# Lines of `file` (after code_of) that match the extended regex `pattern`,
# as "LINE:TEXT".
matching_lines() {
  local file=$1 pattern=$2
  code_of "$file" | grep -nE -- "$pattern" || true
}

# Line `number` of `file` as written, without its indentation, cut at 120 characters.
source_line() {
  local text
  text=$(sed -n "$2{p;q}" "$1")
  text=${text#"${text%%[![:space:]]*}"}
  printf '%s' "${text:0:120}"
}

# 1. ctltool and the other programs.
check_ctltool() {
  local file match libraries
  [[ -d ctltool ]] || return 0
  local -r include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](zrvclnk|linktest|dlgtest)/'
  while IFS= read -r file; do
    [[ $file == ctltool/* ]] || continue
    while IFS= read -r match; do
      finding "$file:${match%%:*}: ctltool includes a header of another program or of the link library's internals: $(source_line "$file" "${match%%:*}")"
    done < <(grep -nE -- "$include" "$file" || true)
  done < <(sources_matching "$include")

  # The libraries that zrvclnk/, linktest/ and dlgtest/ build; a loadable
  # module such as zrvCLNK.so is no library a program links.
  libraries=$(find zrvclnk linktest dlgtest \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print0 2>/dev/null |
    xargs -0 -r sed -nE 's/^[[:space:]]*add_library\([[:space:]]*([A-Za-z0-9_]+)[[:space:]]*([A-Za-z0-9_]*).*/\1 \2/p' |
    awk '$2 != "MODULE" { print $1 }' | LC_ALL=C sort -u | paste -sd '|' -)
  [[ -n $libraries ]] || return 0
  while IFS= read -r file; do
    while IFS= read -r match; do
      finding "$file:${match%%:*}: ctltool links a library of another program or of the link library: $(source_line "$file" "${match%%:*}")"
    done < <(sed 's/#.*//' "$file" | grep -nwE -- "$libraries" || true)
  done < <(find ctltool \( -name CMakeLists.txt -o -name '*.cmake' \) -type f | LC_ALL=C sort)
}

# 2. Little-endian fields by hand.
readonly kByteShift='(<<|>>)=?[[:space:]]*(\(?[[:space:]]*(8|16|24)[uUlL]*[[:space:]]*\)?([^0-9A-Za-z_.]|$)|\([[:space:]]*8[[:space:]]*\*)'
readonly kBesideShift='\[|(u?int8_t|quint8|uchar|char|byte)[[:space:]]*>'
readonly kWidePointerCast='reinterpret_cast[[:space:]]*<[[:space:]]*(const[[:space:]]+)?(std::)?(u?int(16|32|64)_t|q(u)?int(16|32|64)|float|double)[[:space:]]*(const[[:space:]]*)?\*'

may_code_fields() {
  case $1 in
    wire/* | zarven/journal_format.h | zarven/journal_format.cpp) return 0 ;;
    *) return 1 ;;
  esac
}

check_little_endian() {
  local file match text
  while IFS= read -r file; do
    may_code_fields "$file" && continue
    while IFS= read -r match; do
      text=${match#*:}
      if [[ $text =~ $kWidePointerCast ]]; then
        finding "$file:${match%%:*}: bytes read as a wider number through a pointer cast; use wire/bytes.h: $(source_line "$file" "${match%%:*}")"
      elif [[ $text =~ $kByteShift ]] && [[ $text =~ $kBesideShift ]]; then
        finding "$file:${match%%:*}: a little-endian field coded by hand; use wire/bytes.h (journal fields: the journal format's readers): $(source_line "$file" "${match%%:*}")"
      fi
    done < <(matching_lines "$file" "$kByteShift|$kWidePointerCast")
  done < <(sources_matching "$kByteShift|reinterpret_cast")
}

# 3. The payload limit.
readonly kLimitNumber="(^|[^0-9A-Za-z_.'])(1071|1065|1061|1077)[uUlLzZ]*([^0-9A-Za-z_.']|$)"

check_payload_limit() {
  local file match
  while IFS= read -r file; do
    [[ $file == wire/protocol.h ]] && continue
    while IFS= read -r match; do
      finding "$file:${match%%:*}: the payload limit or a limit derived from it written as a number; use wire/protocol.h: $(source_line "$file" "${match%%:*}")"
    done < <(matching_lines "$file" "$kLimitNumber")
  done < <(sources_matching "$kLimitNumber")
}

# The programs' own sources, without their tests.
own_sources() {
  local file
  for file in "${sources[@]}"; do
    case $file in
      */tests/* | */fuzz/* | bench/* | tests/*) continue ;;
      ctlaccess/* | ctltool/* | link/* | platform/* | wire/* | widgets/* | zarven/*) printf '%s\n' "$file" ;;
    esac
  done
}

# Lines of `file` as written, without those that are only a comment, that
# match the extended regex `pattern`, as "LINE:TEXT".
written_lines() {
  grep -nE -- "$2" "$1" | grep -vE '^[0-9]+:[[:space:]]*//' || true
}

# findings_of FILE WHAT: a finding for each "LINE:TEXT" on standard input,
# saying WHAT is wrong there.
findings_of() {
  local file=$1 what=$2 match
  while IFS= read -r match; do
    finding "$file:${match%%:*}: $what: $(source_line "$file" "${match%%:*}")"
  done
}

# 4. The network numbers and the start value.
check_network_numbers() {
  local file
  while IFS= read -r file; do
    if [[ $file != wire/protocol.h ]]; then
      findings_of "$file" "the network numbers' range written as a number; use wire::kMinNetNumber, wire::kMaxNetNumber" \
        < <(matching_lines "$file" '([<>]=?[[:space:]]*250|250[[:space:]]*[<>]|1,[[:space:]]*250)([^0-9]|$)')
      findings_of "$file" "the network numbers' range written in a text; fill it from wire/protocol.h" \
        < <(written_lines "$file" '"[^"]*1 *(to|\.\.|-) *250([^0-9]|$)')
    fi
    [[ $file == ctlaccess/core/link_context.h ]] && continue
    findings_of "$file" "the start network number written as a number; use ctlaccess::kDefaultNetNumber" \
      < <(matching_lines "$file" '[Nn]et[A-Za-z]*[[:space:]]*(=|\{)[[:space:]]*33([^0-9]|$)|"33"')
  done < <(own_sources)
}

# 5. The portion sizes.
check_portion_sizes() {
  local file
  while IFS= read -r file; do
    [[ $file == ctlaccess/core/link_panel.h ]] && continue
    findings_of "$file" "the portion sizes written out; use ctlaccess::PortionSizes" < <(written_lines "$file" \
      '(^|[^0-9])16, ?32, ?64|"[[:space:]]{2,}(16|32|64|128|256|512)"|PortionSizeItem[[:space:]]*=[[:space:]]*[0-9]|CBoxSize->setCurrentIndex\([0-9]')
  done < <(own_sources)
}

# 6. The operations' names and the old handler's text.
check_operation_names() {
  local file text
  local -a texts=()
  mapfile -t texts < <(sed -nE 's/.*return QStringLiteral\("([^"]+)"\);.*/\1/p' ctlaccess/core/operation.cpp)
  texts+=("Очень старая версия.")
  while IFS= read -r file; do
    case $file in
      ctlaccess/core/operation.cpp | ctlaccess/services/controller_info.cpp | ctlaccess/window/*) continue ;;
    esac
    for text in "${texts[@]}"; do
      findings_of "$file" "the text \"$text\" is defined in ctlaccess/core/operation.cpp or controller_info.cpp" \
        < <(grep -nF -- "\"$text\"" "$file" | grep -vE '^[0-9]+:[[:space:]]*//' || true)
    done
  done < <(own_sources)
}

# 7. The whole-file writer.
check_whole_file_writer() {
  local file
  while IFS= read -r file; do
    [[ $file == platform/output_file* ]] && continue
    findings_of "$file" "a file written whole by other means; use platform/output_file.h" \
      < <(matching_lines "$file" 'QSaveFile|QTemporaryFile|mkstemp|mkostemp|O_TMPFILE')
  done < <(own_sources)
}

# 8. The error convention.
check_error_convention() {
  local file
  while IFS= read -r file; do
    [[ $file == */window/* || $file == widgets/* ]] && continue
    findings_of "$file" "a failure told beside the result; return platform::Expected (platform/expected.h)" \
      < <(matching_lines "$file" 'errorText[[:space:]]*\([[:space:]]*\)|[(,][[:space:]]*QString[[:space:]]*[&*][[:space:]]*(problem|error|why|reason|message)[[:space:]]*[,)]')
  done < <(own_sources)
}

check_ctltool
check_little_endian
check_payload_limit
check_network_numbers
check_portion_sizes
check_operation_names
check_whole_file_writer
check_error_convention

if ((findings > 0)); then
  printf 'check-sources: %d finding(s)\n' "$findings" >&2
  exit 1
fi
echo "check-sources: no findings"
