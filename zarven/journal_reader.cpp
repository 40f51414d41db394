/*
 * Decodes journals, either through a reader that fetches records on demand or through free
 * functions over a data area in memory. Opening reads the fixed header start, uses its declared
 * length to fetch the rest, and goes on only when the whole header passes the library's check.
 * Record access then goes through one shared window, which is refilled when a record outside it is
 * asked for, even from const methods. Both routes share the same time and value decoding and the
 * same binary search.
 */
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

// Records are read this many bytes at a time, or one at a time when larger.
constexpr std::size_t kWindowBytes = 256 * 1024;

const uint8_t* recordAt(std::span<const uint8_t> data, const JournalLayout& journal, std::size_t index) {
  // The end of the record is compared with the data size, so a record cut off in the middle is
  // refused like a missing one.
  if (index >= journal.recordCount || (index + 1) * journal.recordSize > data.size()) {
    throw std::out_of_range("no such journal record");
  }
  return data.data() + index * journal.recordSize;
}

// How many of `count` records in time order are stamped at or before `key`:
// a binary search for the first one after it.
template <typename TimeOf>
std::size_t countAtOrBefore(std::size_t count, const TimeOf& timeOf, const RecordTime& key) {
  // Records before low are at or before the key, and those from high on are after it. For stamps
  // 10, 20, 20, 30 and key 20 the probes at 2 and 3 leave low at 3: equal stamps are all counted.
  // An empty range gives 0.
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (timeOf(middle) <= key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

RecordTime timeAt(const uint8_t* r) {
  // The milliseconds follow the seven bytes of the date-time. Nothing is validated here;
  // isCalendarTime does that.
  return RecordTime{readU16(r), r[2], r[3], r[4], r[5], r[6], readU16(r + layout::kDateTimeWidth)};
}

// Reads the value at its offset without a bounds check, so the caller must pass a whole record and
// a variable from a matching layout.
Value decodeValue(const uint8_t* record, const VariableLayout& variable) {
  const uint8_t* at = record + variable.offset;
  Value value{variable.type, 0, 0.0f};
  switch (variable.type) {
    // The signed cast restores the sign before widening: 0xFFFE becomes -2 here but 65534 as
    // UInt16.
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
  // A 76-byte field without a zero byte gives 75 bytes of text; one with a zero gives everything
  // before it.
  return platform::cp1251ToUtf8(std::string_view(text, length == width ? width - 1 : length));
}

HeaderDateTime headerDateTime(const uint8_t* at) {
  return HeaderDateTime{readU16(at), at[2], at[3], at[4], at[5], at[6]};
}

std::optional<std::chrono::sys_days> calendarDay(const RecordTime& time) {
  using namespace std::chrono;
  const year_month_day date{year{time.year}, month{time.month}, day{time.day}};
  // The year needs its own test because chrono keeps it in a signed 16-bit number: 65535 would
  // wrap to -1, which ok() accepts.
  if (time.year > static_cast<int>(year::max()) || !date.ok()) return std::nullopt;
  return sys_days{date};
}

}  // namespace

std::size_t JournalBytes::readFully(uint64_t offset, std::span<uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    // One readAt may deliver less than asked, so reading goes on from where it stopped; a count of
    // 0 ends it. Callers detect a shortage by comparing the result with the size they wanted.
    const std::size_t got = readAt(offset + done, into.subspan(done));
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::size_t MemoryBytes::readAt(uint64_t offset, std::span<uint8_t> into) {
  // Compared in 64 bits before the offset is narrowed, so the casts below cannot lose bits, and a
  // read at the very end gives 0.
  if (offset >= bytes_.size()) return 0;
  const std::size_t count = std::min<std::size_t>(into.size(), bytes_.size() - static_cast<std::size_t>(offset));
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
  return count;
}

std::optional<JournalReader> JournalReader::read(std::vector<uint8_t> file, int32_t& code) {
  return open(std::make_unique<MemoryBytes>(std::move(file)), code);
}

std::optional<JournalReader> JournalReader::open(std::unique_ptr<JournalBytes> bytes, int32_t& code) {
  auto window = std::make_unique<Window>();
  window->bytes = std::move(bytes);
  JournalBytes& source = *window->bytes;
  // The header start says how long the whole header is; the header is at
  // most 256 + 36 × 65535 bytes.
  std::vector<uint8_t> h(static_cast<std::size_t>(std::min<uint64_t>(source.size(), layout::kStartSize)));
  // Shrinks to what was really read, so that a short source reaches the check as a short header.
  h.resize(source.readFully(0, h));
  HeaderStart start;
  if (const int32_t startCode = checkHeaderStart(h, start); startCode != ZJ_OK) {
    code = startCode;
    return std::nullopt;
  }
  // The source's size caps the allocation: a 328-byte file whose sealed start declares 65535
  // variables costs 328 bytes here, not 2359516.
  h.resize(static_cast<std::size_t>(std::min<uint64_t>(source.size(), start.headerLength)));
  // The start is already in place, so only the remainder is fetched.
  h.resize(layout::kStartSize + source.readFully(layout::kStartSize, std::span(h).subspan(layout::kStartSize)));
  window->bytesRead = h.size();
  auto parsed = readJournalLayout(h);
  if (!parsed) {
    // readJournalLayout reports no reason for refusing, so the check runs again just for its code.
    code = checkWholeHeader(h, start);
    return std::nullopt;
  }
  code = ZJ_OK;
  JournalReader reader;
  reader.layout_ = std::move(*parsed);
  JournalHeader& header = reader.header_;
  header.versionText = fieldText(h.data() + layout::kVersionTextAt, layout::kVersionTextWidth);
  header.controllerName = fieldText(h.data() + layout::kControllerNameAt, layout::kControllerNameWidth);
  header.firstPowerOn = headerDateTime(h.data() + layout::kFirstPowerOnAt);
  header.lastPowerOn = headerDateTime(h.data() + layout::kLastPowerOnAt);
  header.settingsSaved = headerDateTime(h.data() + layout::kSettingsSavedAt);
  header.parametersRequested = headerDateTime(h.data() + layout::kParametersRequestedAt);
  for (std::size_t i = 0; i < reader.layout_.variables.size(); ++i) {
    const uint8_t* descriptor = h.data() + layout::kDescriptorsAt + i * layout::kDescriptorSize;
    header.variables.push_back({reader.layout_.variables[i].number, reader.layout_.variables[i].type,
                                fieldText(descriptor + layout::kDescriptorNameAt, layout::kDescriptorNameWidth)});
  }
  window->bytesHeld = h.size();
  // Cannot wrap: an accepted header was read at its full declared length, so the source is at
  // least that long.
  const uint64_t held = source.size() - reader.layout_.headerLength;
  const std::size_t recordSize = reader.layout_.recordSize;
  // The division drops a partial last record: 100 bytes left at 15 bytes a record give 6 records,
  // even when 10 are declared.
  reader.recordCount_ = static_cast<std::size_t>(std::min<uint64_t>(reader.layout_.recordCount, held / recordSize));
  // 15-byte records give 17476 to a window, and 65535-byte ones give 4.
  reader.recordsPerWindow_ = std::max<std::size_t>(1, kWindowBytes / recordSize);
  reader.window_ = std::move(window);
  return reader;
}

// The returned pointer is good until a call for a record outside the current window, which
// overwrites or reallocates the buffer.
const uint8_t* JournalReader::recordBytes(std::size_t record) const {
  if (record >= recordCount_) throw std::out_of_range("no such journal record");
  Window& w = *window_;
  // The first comparison keeps the subtraction from wrapping. A new window has count 0, so the
  // first request loads one.
  if (record < w.first || record - w.first >= w.count) {
    // Windows start at multiples of their length, so that reading backwards
    // costs no more than reading forwards.
    const std::size_t recordSize = layout_.recordSize;
    // With 17476 records to a window, record 20000 loads the window that begins at 17476; the last
    // window may be shorter.
    w.first = record - record % recordsPerWindow_;
    w.count = std::min(recordsPerWindow_, recordCount_ - w.first);
    w.records.resize(w.count * recordSize);
    w.bytesHeld = std::max(w.bytesHeld, w.records.capacity());
    const uint64_t offset = uint64_t{layout_.headerLength} + uint64_t{w.first} * recordSize;
    const std::size_t done = w.bytes->readFully(offset, w.records);
    w.bytesRead += done;
    if (done < w.records.size()) {
      // The buffer may still hold the previous window's records, so the unread tail must be
      // cleared or they would pass for this window's.
      std::fill(w.records.begin() + static_cast<std::ptrdiff_t>(done), w.records.end(), uint8_t{0});
      w.failed = true;
    }
  }
  return w.records.data() + (record - w.first) * layout_.recordSize;
}

RecordTime JournalReader::time(std::size_t record) const { return timeAt(recordBytes(record)); }

Value JournalReader::value(std::size_t record, std::size_t variable) const {
  // at() throws for an unknown variable before any record is loaded.
  const VariableLayout& layout = layout_.variables.at(variable);
  return decodeValue(recordBytes(record), layout);
}

std::size_t JournalReader::lastRecordAtOrBefore(const RecordTime& key) const {
  // The count of records at or before the key is also the number, from 1, of the last of them, so
  // no conversion is needed.
  return countAtOrBefore(
      recordCount_, [this](std::size_t record) { return time(record); }, key);
}

ReadingCost JournalReader::cost() const { return {window_->bytesRead, window_->bytesHeld}; }

bool isCalendarTime(const RecordTime& time) {
  return calendarDay(time) && time.hour < 24 && time.minute < 60 && time.second < 60 && time.millisecond < 1000;
}

std::optional<int64_t> millisecondsSinceEpoch(const RecordTime& time) {
  if (!isCalendarTime(time)) return std::nullopt;
  const int64_t days = calendarDay(time)->time_since_epoch().count();
  // 1970-01-02 01:02:03.004 is day 1, so 25 hours, 1502 minutes, 90120000 ms, and with the seconds
  // and milliseconds 90123004. Days before 1970 are negative and the sum still holds.
  return ((days * 24 + time.hour) * 60 + time.minute) * 60'000 + int64_t{time.second} * 1000 + time.millisecond;
}

std::optional<JournalLayout> readJournalLayout(std::span<const uint8_t> header) {
  HeaderStart start;
  if (checkWholeHeader(header, start) != ZJ_OK) return std::nullopt;
  JournalLayout result{start.headerLength, start.dataLength, start.recordSize, start.recordCount, {}};
  // Values start right after the time stamp and follow one another: an Int16 then a Float32 lie at
  // offsets 9 and 11.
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
  return timeAt(recordAt(data, journal, index));
}

double recordValue(std::span<const uint8_t> data, const JournalLayout& journal, std::size_t index,
                   std::size_t variable) {
  return decodeValue(recordAt(data, journal, index), journal.variables.at(variable)).number();
}

uint16_t findRecordAtOrBefore(std::span<const uint8_t> data, const JournalLayout& journal, const RecordTime& key) {
  // A default layout has record size 0, which would divide by zero below.
  if (journal.recordSize == 0) return 0;
  // Limiting the search to whole records present keeps recordTime from throwing inside it.
  const std::size_t count = std::min<std::size_t>(journal.recordCount, data.size() / journal.recordSize);
  return static_cast<uint16_t>(countAtOrBefore(
      count, [&](std::size_t record) { return recordTime(data, journal, record); }, key));
}

}  // namespace zarven
