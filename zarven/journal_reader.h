#pragma once
// Reading a journal's records (layout in docs/journal-format.md).
//
// JournalReader is the documented interface for programs: it holds a journal
// file's bytes, gives the header with its variables, and each record's time
// stamp and values by index, all five value types decoded exactly. A data area
// cut short is tolerated: the reader gives the whole records it holds and says
// how many the header promised. Nothing here throws for bad input except an
// index out of range; a header is accepted only when the journal library's
// check accepts it whole.
//
// The free functions below it work on a layout and a data area kept apart, as
// the controller emulator holds them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zarven/journal_format.h"
#include "zarven/journal_header_info.h"

namespace zarven {

struct VariableLayout {
  uint16_t number = 0;
  VariableType type = VariableType::Float32;
  std::size_t offset = 0;  // of the value within a record
};

struct JournalLayout {
  uint32_t headerLength = 0;
  uint32_t dataLength = 0;
  uint16_t recordSize = 0;
  uint16_t recordCount = 0;
  std::vector<VariableLayout> variables;
};

// A variable as its descriptor names it.
struct Variable {
  uint16_t number = 0;  // the controller's numbering
  VariableType type = VariableType::Float32;
  std::string name;  // UTF-8, from the descriptor's Windows-1251 text
};

// What a header holds besides the layout; texts in UTF-8.
struct JournalHeader {
  std::string versionText;
  std::string controllerName;
  HeaderDateTime firstPowerOn{};
  HeaderDateTime lastPowerOn{};
  HeaderDateTime settingsSaved{};
  HeaderDateTime parametersRequested{};
  std::vector<Variable> variables;
};

// One stored value, exactly: the four integer types in `integer`, the float
// in `real` as its single-precision bits decode.
struct Value {
  VariableType type = VariableType::Float32;
  int64_t integer = 0;
  float real = 0.0f;

  bool isInteger() const { return type != VariableType::Float32; }
  double number() const { return isInteger() ? static_cast<double>(integer) : double{real}; }
};

class JournalReader {
 public:
  // Reads a journal file's bytes: the header, then the data area. `code` gets
  // ZJ_OK, or the journal library's code for a header it refuses, and then
  // nothing is returned. Bytes past the declared data area are ignored; a data
  // area shorter than declared gives its whole records.
  static std::optional<JournalReader> read(std::vector<uint8_t> file, int32_t& code);

  const JournalHeader& header() const { return header_; }
  const JournalLayout& layout() const { return layout_; }
  std::size_t variableCount() const { return layout_.variables.size(); }

  // Whole records held, at most the declared count.
  std::size_t recordCount() const { return recordCount_; }
  // The record count the header declares.
  uint16_t declaredRecordCount() const { return layout_.recordCount; }
  bool cutShort() const { return recordCount_ < layout_.recordCount; }

  // Records are counted from 0; both throw std::out_of_range past recordCount().
  RecordTime time(std::size_t record) const;
  Value value(std::size_t record, std::size_t variable) const;

  // The data area as held: whole records only.
  std::span<const uint8_t> data() const;

 private:
  std::vector<uint8_t> file_;
  JournalLayout layout_;
  JournalHeader header_;
  std::size_t recordCount_ = 0;
};

// Whether a record's time stamp names a moment of the calendar: month 1..12,
// a day of that month, hour, minute, second and millisecond in range.
bool isCalendarTime(const RecordTime& time);

// Milliseconds since 1970-01-01 00:00:00.000 of a calendar time stamp, as
// stored (no time zone); nothing for one that is no date.
std::optional<int64_t> millisecondsSinceEpoch(const RecordTime& time);

// The layout of a header the library accepts whole; nothing otherwise.
std::optional<JournalLayout> readJournalLayout(std::span<const uint8_t> header);

// Records are counted from 0 here; both throw std::out_of_range when `data`
// does not hold the record.
RecordTime recordTime(std::span<const uint8_t> data, const JournalLayout& journal, std::size_t index);
double recordValue(std::span<const uint8_t> data, const JournalLayout& journal, std::size_t index,
                   std::size_t variable);

// The number (from 1, as the controller counts them) of the last record
// stamped at or before `key`, or 0 when there is none. Records are in time order.
uint16_t findRecordAtOrBefore(std::span<const uint8_t> data, const JournalLayout& journal, const RecordTime& key);

}  // namespace zarven
