#pragma once
// Builds journals in the layout of docs/journal-format.md: the controller
// emulator serves them, tests feed them to the library.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "zarven/journal_format.h"
#include "zarven/journal_header_info.h"

namespace zarven {

struct VariableDescription {
  uint16_t number = 0;  // the controller's variable number
  VariableType type = VariableType::Float32;
  std::string name;  // UTF-8; stored in Windows-1251, cut to 31 bytes
};

struct JournalDescription {
  std::string controllerName;  // UTF-8; stored in Windows-1251, cut to 75 bytes
  std::string versionText;     // UTF-8; stored in Windows-1251, cut to 63 bytes
  HeaderDateTime firstPowerOn{};
  HeaderDateTime lastPowerOn{};
  HeaderDateTime settingsSaved{};
  HeaderDateTime parametersRequested{};
  std::vector<VariableDescription> variables;
  // 0: the smallest size that holds the time stamp and the values; a larger
  // size pads every record with zeros.
  uint16_t recordSize = 0;
};

struct JournalRecord {
  RecordTime time;
  // One per variable, in description order; rounded and clamped to the
  // variable's type (NaN becomes 0 in the integer types).
  std::vector<double> values;
};

// `count` records, the first stamped `start`, each next one `stepMs` later;
// the value of variable v in record i (from 0) is valueOf(i, v), or 0 without it.
struct RecordRun {
  uint32_t count = 0;
  RecordTime start;
  uint32_t stepMs = 1000;
  std::function<double(uint32_t record, std::size_t variable)> valueOf;
};

struct Journal {
  std::vector<uint8_t> header;  // the controller's header area
  std::vector<uint8_t> data;    // the controller's data area
};

// Both throw std::invalid_argument for what the format cannot hold: more than
// 65535 variables or records, a record size too small or too large, a record
// whose number of values differs from the number of variables, a run that
// starts at an invalid time or ends after the year 32767.
Journal buildJournal(const JournalDescription& description, const std::vector<JournalRecord>& records);
Journal buildJournal(const JournalDescription& description, const RecordRun& run);

std::vector<JournalRecord> makeRecords(const RecordRun& run, std::size_t variableCount);

// Calendar arithmetic on a valid time stamp; throws std::invalid_argument otherwise.
RecordTime addMilliseconds(const RecordTime& time, uint64_t milliseconds);

// Recomputes the start's checksum and then the whole header's (over all of
// `header` but its last four bytes), for headers changed on purpose. Throws
// std::invalid_argument below 88 bytes.
void sealHeader(std::span<uint8_t> header);

}  // namespace zarven
