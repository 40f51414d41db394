#pragma once
// Reading a journal's records (layout in docs/journal-format.md).
//
// JournalReader is the documented interface for programs: it gives a
// journal's header with its variables, and each record's time stamp and
// values by index, all five value types decoded exactly. It reads the file a
// window of records at a time, so a journal of any size costs the same
// bounded memory; only the header and one window are held. A data area cut
// short is tolerated: the reader gives the whole records it holds and says
// how many the header promised. Nothing here throws for bad input except an
// index out of range; a header is accepted only when the journal library's
// check accepts it whole.
//
// The free functions below it work on a layout and a data area kept apart, as
// the controller emulator holds them.
#include <cstddef>
#include <cstdint>
#include <memory>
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

// Where a journal's bytes come from: a file, or bytes already in memory.
class JournalBytes {
 public:
  virtual ~JournalBytes() = default;
  // The length the bytes had when they were opened.
  virtual uint64_t size() const = 0;
  // Copies up to `into.size()` bytes from `offset`; the count copied, short
  // only at the end or when the bytes can no longer be read.
  virtual std::size_t readAt(uint64_t offset, std::span<uint8_t> into) = 0;
  // readAt until `into` is full or nothing more comes.
  std::size_t readFully(uint64_t offset, std::span<uint8_t> into);
};

class MemoryBytes final : public JournalBytes {
 public:
  explicit MemoryBytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  std::size_t readAt(uint64_t offset, std::span<uint8_t> into) override;

 private:
  std::vector<uint8_t> bytes_;
};

// What reading a journal has cost so far.
struct ReadingCost {
  uint64_t bytesRead = 0;     // from the journal's bytes, the header included
  std::size_t bytesHeld = 0;  // the largest the reader ever held at once
};

class JournalReader {
 public:
  // Reads a journal: the header, then its records as they are asked for.
  // `code` gets ZJ_OK, or the journal library's code for a header it refuses,
  // and then nothing is returned. Bytes past the declared data area are
  // ignored; a data area shorter than declared gives its whole records.
  static std::optional<JournalReader> open(std::unique_ptr<JournalBytes> bytes, int32_t& code);
  // The same over a journal file's bytes in memory.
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

  // The number (from 1) of the last record stamped at or before `key`, or 0
  // when there is none; records are taken to be in time order.
  std::size_t lastRecordAtOrBefore(const RecordTime& key) const;

  // True once a part of the data area that was there when the journal opened
  // could not be read (the file cut or gone meanwhile); its records then read
  // as zeros.
  bool readFailed() const { return window_->failed; }
  ReadingCost cost() const;

 private:
  // The records read last, whole: a few hundred kilobytes whatever the
  // journal's size.
  struct Window {
    std::unique_ptr<JournalBytes> bytes;
    std::vector<uint8_t> records;
    std::size_t first = 0;
    std::size_t count = 0;
    uint64_t bytesRead = 0;
    std::size_t bytesHeld = 0;
    bool failed = false;
  };

  const uint8_t* recordBytes(std::size_t record) const;

  JournalLayout layout_;
  JournalHeader header_;
  std::size_t recordCount_ = 0;
  std::size_t recordsPerWindow_ = 1;
  // The window changes on reads that are const for the caller.
  std::unique_ptr<Window> window_;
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
