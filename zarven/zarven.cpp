// The exported C interface of the journal library.
#include "zarven/zarven.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/cp1251.h"
#include "zarven/journal_format.h"
#include "zarven/journal_header_info.h"

namespace {

using namespace zarven;

// Copies a zero-padded header text into a summary field, always leaving room
// for the terminator: a text that fills its header field is cut by one byte.
template <std::size_t Width>
void copyText(char (&field)[Width], const uint8_t* text, std::size_t textWidth) {
  // With a field and a text both 10 bytes wide, at most 9 are copied.
  const std::size_t limit = std::min(textWidth, Width - 1);
  std::size_t length = 0;
  while (length < limit && text[length] != 0) ++length;
  // No terminator is written here. It comes from the zeros that _zj_ChkHeadStart puts in the
  // summary beforehand.
  std::memcpy(field, text, length);
}

// Reads 7 bytes: a 16-bit number and five single bytes, taken as they are without a range check.
HeaderDateTime readDateTime(const uint8_t* at) {
  return HeaderDateTime{readU16(at), at[2], at[3], at[4], at[5], at[6]};
}

// Reads at fixed offsets without checking lengths, so the header must have passed checkWholeHeader
// first.
void fillSummary(const uint8_t* header, const HeaderStart& start, JournalHeaderInfo& summary) {
  copyText(summary.VersionText, header + layout::kVersionTextAt, layout::kVersionTextWidth);
  copyText(summary.ControllerName, header + layout::kControllerNameAt, layout::kControllerNameWidth);
  summary.FirstPowerOn = readDateTime(header + layout::kFirstPowerOnAt);
  summary.LastPowerOn = readDateTime(header + layout::kLastPowerOnAt);
  summary.SettingsSaved = readDateTime(header + layout::kSettingsSavedAt);
  summary.ParametersRequested = readDateTime(header + layout::kParametersRequestedAt);
  summary.RecordCount = start.recordCount;
  summary.RecordSize = start.recordSize;
  // Every record holds a value of each variable the header describes.
  summary.MaxVariablesPerRecord = start.variableCount;
}

// Indexed by result code, so the order must follow the ZJ_ codes in zarven.h.
constexpr std::array kTexts = {
    "Заголовок журнала в порядке",
    "Заголовка журнала нет (0 байт)",
    "Заголовок журнала короче 84 байт",
    "Это не журнал контроллера: неверная сигнатура заголовка",
    "Неизвестная версия формата журнала",
    "Начало заголовка журнала повреждено (не сходится контрольная сумма)",
    "Размеры в заголовке журнала не согласованы",
    "Заголовок журнала короче, чем в нём указано",
    "Заголовок журнала повреждён (не сходится контрольная сумма)",
    "Неизвестный тип переменной в заголовке журнала",
};
constexpr const char* kUnknownCodeText = "Неизвестный код ошибки журнала";
// The last code is 9, so ten texts are needed. This catches a missing text, but not two in the
// wrong order.
static_assert(kTexts.size() == ZJ_ERR_VARIABLE_TYPE + 1, "a text for every code");

}  // namespace

extern "C" int32_t _zj_ChkHeadStart(const uint8_t* bytes, uint32_t count, JournalHeaderInfo* summary) {
  // Null bytes become an empty span whatever the count says, so a null pointer is not read.
  const std::span<const uint8_t> given = bytes ? std::span(bytes, count) : std::span<const uint8_t>();
  HeaderStart start;
  if (summary == nullptr) return checkHeaderStart(given, start);
  // Zeroed before the check, so a refused header leaves no old values and copied texts end in a
  // zero.
  std::memset(summary, 0, sizeof *summary);
  const int32_t code = checkWholeHeader(given, start);
  if (code == ZJ_OK) fillSummary(given.data(), start, *summary);
  return code;
}

extern "C" const char* _zj_Err2str(int32_t code) {
  // Converted once; the pointers stay valid for the life of the process.
  static const auto texts = [] {
    // The extra last slot holds the text for unknown codes.
    std::array<std::string, kTexts.size() + 1> converted;
    for (std::size_t i = 0; i < kTexts.size(); ++i) converted[i] = platform::utf8ToCp1251(kTexts[i]);
    converted.back() = platform::utf8ToCp1251(kUnknownCodeText);
    return converted;
  }();
  // Negative codes and those from 10 up both take the last slot.
  const bool known = code >= 0 && static_cast<std::size_t>(code) < kTexts.size();
  return texts[known ? static_cast<std::size_t>(code) : kTexts.size()].c_str();
}
