#pragma once
// The journal record search: the controller finds the record that belongs to
// a date and time given to the millisecond; the program builds the key from
// the date and time fields and shows the answer.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/services/clock.h"

namespace ctlaccess {

// Object ObjRecordSearch, 11 bytes with no padding, the same layout as the
// request's parameters and as the answer: record number, year (both
// little-endian), month, day, hour, minute, second, millisecond
// (little-endian). Year first, unlike ControllerDateTime.
struct RecordSearchKey {
  static constexpr std::size_t Size = 11;

  uint16_t record = 0;  // 0 in a key; in an answer the record found, 0 = none
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint16_t millisecond = 0;

  std::array<uint8_t, Size> toBytes() const;
  static RecordSearchKey fromBytes(std::span<const uint8_t, Size> bytes);
};

// EdTMS read by the atol rules: above 999 becomes 999 (a signed comparison,
// so negative values stay negative), then cut to 16 bits.
uint16_t MillisecondFieldValue(const QString& text);
// EdTMS written back: at least three digits, "007".
QString MillisecondFieldText(uint16_t millisecond);

// The key text K: "19.12.2001,  10:00:00,000".
QString FormatSearchKey(const RecordSearchKey& key);
// StTxtRFind while the search runs, after an answer and after a failure.
QString SearchingText(const QString& keyText);
QString SearchResultText(const QString& keyText, const RecordSearchKey& answer);
QString SearchFailedText(const QString& keyText);

// The key of the six date and time fields and EdTMS, each written back at once
// as it is sent.
RecordSearchKey TakeSearchKey(DateTimeTabView& view);

// The search behind "Поиск записи".
void BtnFindClick(ProgramState& state, DateTimeTabView& view);
// The year field to 65535, which lies after every time stamp, so the search
// finds the last record. Runs at any time, also during an exchange.
void BtnMaxYearClick(DateTimeTabView& view);

}  // namespace ctlaccess
