#pragma once
// The golden frames of docs/wire-protocol.md, the test vectors of both ends of
// the line: the controller emulator and the link library. A test checks that
// the document shows exactly these.
#include <string_view>

namespace wire {

struct GoldenFrame {
  std::string_view name;
  std::string_view payload;  // hex, as handed to or from the programs
  std::string_view line;     // hex, the bytes on the line
};

inline constexpr GoldenFrame kGoldenFrames[] = {
    {"area-size-request", "21 01 00 0B", "A5 04 00 FB 21 01 00 0B 00 24"},
    {"area-size-answer", "21 01 00 0B 1C 0C 00 00", "A5 08 00 F7 21 01 00 0B 1C 0C 00 00 92 9A"},
    {"object-read-request", "21 02 02 0C 08 00", "A5 06 00 F9 21 02 02 0C 08 00 25 63"},
    {"object-read-answer", "21 02 02 0C 08 00 07 05 09 13 0C D1 07 03",
     "A5 0E 00 F1 21 02 02 0C 08 00 07 05 09 13 0C D1 07 03 7E 5A"},
    {"record-search-request", "21 02 FF 0A 0B 00 00 00 D1 07 0C 13 0A 00 00 00 00",
     "A5 11 00 EE 21 02 FF 0A 0B 00 00 00 D1 07 0C 13 0A 00 00 00 00 0B A8"},
    {"record-search-answer", "21 02 FF 0A 0B 00 39 00 D1 07 0C 13 09 3B 3A 78 00",
     "A5 11 00 EE 21 02 FF 0A 0B 00 39 00 D1 07 0C 13 09 3B 3A 78 00 3B 72"},
    {"area-portion-request", "21 03 01 0B 10 00 45 23 01 00", "A5 0A 00 F5 21 03 01 0B 10 00 45 23 01 00 AC 41"},
    {"area-portion-answer", "21 03 01 0B 10 00 45 23 01 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F",
     "A5 1A 00 E5 21 03 01 0B 10 00 45 23 01 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 0E B9"},
    {"object-write-request", "21 04 02 0C 08 00 07 05 09 13 0C D1 07 03",
     "A5 0E 00 F1 21 04 02 0C 08 00 07 05 09 13 0C D1 07 03 15 D5"},
    {"object-write-answer", "21 04 02 0C 08 00", "A5 06 00 F9 21 04 02 0C 08 00 A0 AE"},
    {"error-request", "21 01 34 12", "A5 04 00 FB 21 01 34 12 49 6E"},
    {"error-answer", "21 81 02", "A5 03 00 FC 21 81 02 92 A9"},
    {"noise-before-frame", "21 01 00 0B", "00 FF A5 13 37 A5 04 00 FB 21 A5 04 00 FB 21 01 00 0B 00 24"},
};

}  // namespace wire
