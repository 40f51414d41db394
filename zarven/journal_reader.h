#pragma once
// Reads a journal's records without knowing the layout: what the controller
// emulator needs to search its journal by time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "zarven/journal_format.h"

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
