#include "zarven/journal_reader.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "zarven/zarven.h"

namespace zarven {
namespace {

const uint8_t* recordAt(std::span<const uint8_t> data, const JournalLayout& journal, std::size_t index) {
  if (index >= journal.recordCount || (index + 1) * journal.recordSize > data.size()) {
    throw std::out_of_range("no such journal record");
  }
  return data.data() + index * journal.recordSize;
}

}  // namespace

std::optional<JournalLayout> readJournalLayout(std::span<const uint8_t> header) {
  HeaderStart start;
  if (checkWholeHeader(header, start) != ZJ_OK) return std::nullopt;
  JournalLayout result{start.headerLength, start.dataLength, start.recordSize, start.recordCount, {}};
  std::size_t offset = layout::kRecordTimeSize;
  for (std::size_t i = 0; i < start.variableCount; ++i) {
    const uint8_t* descriptor = header.data() + layout::kDescriptorsAt + i * layout::kDescriptorSize;
    const uint8_t type = descriptor[layout::kDescriptorTypeAt];
    result.variables.push_back(
        {readU16(descriptor + layout::kDescriptorNumberAt), static_cast<VariableType>(type), offset});
    offset += valueWidth(type);
  }
  return result;
}

RecordTime recordTime(std::span<const uint8_t> data, const JournalLayout& journal, std::size_t index) {
  const uint8_t* r = recordAt(data, journal, index);
  return RecordTime{readU16(r), r[2], r[3], r[4], r[5], r[6], readU16(r + layout::kDateTimeWidth)};
}

double recordValue(std::span<const uint8_t> data, const JournalLayout& journal, std::size_t index,
                   std::size_t variable) {
  const VariableLayout& v = journal.variables.at(variable);
  const uint8_t* at = recordAt(data, journal, index) + v.offset;
  switch (v.type) {
    case VariableType::Int16: return static_cast<int16_t>(readU16(at));
    case VariableType::UInt16: return readU16(at);
    case VariableType::Int32: return static_cast<int32_t>(readU32(at));
    case VariableType::UInt32: return readU32(at);
    case VariableType::Float32: return std::bit_cast<float>(readU32(at));
  }
  throw std::out_of_range("unknown variable type");
}

uint16_t findRecordAtOrBefore(std::span<const uint8_t> data, const JournalLayout& journal, const RecordTime& key) {
  if (journal.recordSize == 0) return 0;
  // Binary search for the first record stamped after the key.
  std::size_t low = 0;
  std::size_t high = std::min<std::size_t>(journal.recordCount, data.size() / journal.recordSize);
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (recordTime(data, journal, middle) <= key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return static_cast<uint16_t>(low);
}

}  // namespace zarven
