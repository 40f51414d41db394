#include "zarven/journal_reader.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "platform/cp1251.h"
#include "zarven/zarven.h"

namespace zarven {
namespace {

const uint8_t* recordAt(std::span<const uint8_t> data, const JournalLayout& journal, std::size_t index) {
  if (index >= journal.recordCount || (index + 1) * journal.recordSize > data.size()) {
    throw std::out_of_range("no such journal record");
  }
  return data.data() + index * journal.recordSize;
}

Value decodeValue(const uint8_t* record, const VariableLayout& variable) {
  const uint8_t* at = record + variable.offset;
  Value value{variable.type, 0, 0.0f};
  switch (variable.type) {
    case VariableType::Int16: value.integer = static_cast<int16_t>(readU16(at)); break;
    case VariableType::UInt16: value.integer = readU16(at); break;
    case VariableType::Int32: value.integer = static_cast<int32_t>(readU32(at)); break;
    case VariableType::UInt32: value.integer = readU32(at); break;
    case VariableType::Float32: value.real = std::bit_cast<float>(readU32(at)); break;
  }
  return value;
}

// A text field: Windows-1251 up to its first zero byte; a field with none
// keeps all but its last byte, as the library's summary does.
std::string fieldText(const uint8_t* field, std::size_t width) {
  const auto* text = reinterpret_cast<const char*>(field);
  const std::size_t length = ::strnlen(text, width);
  return platform::cp1251ToUtf8(std::string_view(text, length == width ? width - 1 : length));
}

HeaderDateTime headerDateTime(const uint8_t* at) {
  return HeaderDateTime{readU16(at), at[2], at[3], at[4], at[5], at[6]};
}

std::optional<std::chrono::sys_days> calendarDay(const RecordTime& time) {
  using namespace std::chrono;
  const year_month_day date{year{time.year}, month{time.month}, day{time.day}};
  if (time.year > static_cast<int>(year::max()) || !date.ok()) return std::nullopt;
  return sys_days{date};
}

}  // namespace

std::optional<JournalReader> JournalReader::read(std::vector<uint8_t> file, int32_t& code) {
  auto parsed = readJournalLayout(file);
  if (!parsed) {
    HeaderStart start;
    code = checkWholeHeader(file, start);
    return std::nullopt;
  }
  code = ZJ_OK;
  JournalReader reader;
  reader.layout_ = std::move(*parsed);
  const uint8_t* h = file.data();
  JournalHeader& header = reader.header_;
  header.versionText = fieldText(h + layout::kVersionTextAt, layout::kVersionTextWidth);
  header.controllerName = fieldText(h + layout::kControllerNameAt, layout::kControllerNameWidth);
  header.firstPowerOn = headerDateTime(h + layout::kFirstPowerOnAt);
  header.lastPowerOn = headerDateTime(h + layout::kLastPowerOnAt);
  header.settingsSaved = headerDateTime(h + layout::kSettingsSavedAt);
  header.parametersRequested = headerDateTime(h + layout::kParametersRequestedAt);
  for (std::size_t i = 0; i < reader.layout_.variables.size(); ++i) {
    const uint8_t* descriptor = h + layout::kDescriptorsAt + i * layout::kDescriptorSize;
    header.variables.push_back({reader.layout_.variables[i].number, reader.layout_.variables[i].type,
                                fieldText(descriptor + layout::kDescriptorNameAt, layout::kDescriptorNameWidth)});
  }
  const std::size_t held = file.size() - reader.layout_.headerLength;
  reader.recordCount_ = std::min<std::size_t>(reader.layout_.recordCount, held / reader.layout_.recordSize);
  // Keep the header and the whole records only.
  file.resize(reader.layout_.headerLength + reader.recordCount_ * reader.layout_.recordSize);
  file.shrink_to_fit();
  reader.file_ = std::move(file);
  return reader;
}

std::span<const uint8_t> JournalReader::data() const {
  return std::span(file_).subspan(layout_.headerLength);
}

RecordTime JournalReader::time(std::size_t record) const { return recordTime(data(), layout_, record); }

Value JournalReader::value(std::size_t record, std::size_t variable) const {
  return decodeValue(recordAt(data(), layout_, record), layout_.variables.at(variable));
}

bool isCalendarTime(const RecordTime& time) {
  return calendarDay(time) && time.hour < 24 && time.minute < 60 && time.second < 60 && time.millisecond < 1000;
}

std::optional<int64_t> millisecondsSinceEpoch(const RecordTime& time) {
  if (!isCalendarTime(time)) return std::nullopt;
  const int64_t days = calendarDay(time)->time_since_epoch().count();
  return ((days * 24 + time.hour) * 60 + time.minute) * 60'000 + int64_t{time.second} * 1000 + time.millisecond;
}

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
  return decodeValue(recordAt(data, journal, index), journal.variables.at(variable)).number();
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
