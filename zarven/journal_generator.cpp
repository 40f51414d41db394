/*
 * Turns a journal description and records into the two byte areas of a journal, header and data.
 * Building goes in one direction: the record size is worked out from the variables, the header is
 * written and sealed with its checksums, then each record's time stamp and values are laid into
 * zeroed data. A run is first expanded into explicit records and then takes the same path. The
 * code relies on zero-filled buffers for text terminators, reserved bytes and record padding, and
 * on sealing being the last change to a header.
 */
#include "zarven/journal_generator.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/cp1251.h"

namespace zarven {
namespace {

// The header stores the variable count, the record count and the record size in 16 bits each, so
// this one limit guards all three before they are narrowed.
constexpr std::size_t kMaxCount = std::numeric_limits<uint16_t>::max();

// Zero-padded Windows-1251 text that always keeps its terminator.
void writeText(uint8_t* field, std::size_t width, const std::string& utf8) {
  // Converting before cutting makes the limit count Windows-1251 bytes, so a two-byte UTF-8 letter
  // cannot be split at the cut.
  const std::string text = platform::utf8ToCp1251(utf8);
  // At most width - 1 bytes are copied and no zero is written: the terminator and padding are the
  // zeros already in the buffer. The width must be at least 1, or the subtraction wraps.
  std::copy_n(text.begin(), std::min(text.size(), width - 1), field);
}

// Copies the fields unchecked, so a header can carry an impossible date such as month 13.
void writeDateTime(uint8_t* at, const HeaderDateTime& time) {
  writeU16(at, time.Year);
  at[2] = time.Month;
  at[3] = time.Day;
  at[4] = time.Hour;
  at[5] = time.Minute;
  at[6] = time.Second;
}

// A record's time stamp is a header date-time followed by the milliseconds.
void writeRecordTime(uint8_t* at, const RecordTime& time) {
  writeDateTime(at, HeaderDateTime{time.year, time.month, time.day, time.hour, time.minute, time.second});
  writeU16(at + layout::kDateTimeWidth, time.millisecond);
}

template <typename Integer>
Integer toInteger(double value) {
  // NaN passes through std::clamp unchanged, and casting it to an integer is undefined, so it must
  // be caught first.
  if (std::isnan(value)) return 0;
  // Rounding comes before clamping: for int16_t, 32767.6 rounds to 32768 and is then held at
  // 32767. Halves round away from zero, so -2.5 becomes -3. Limits of up to 32 bits are exact in a
  // double.
  const double clamped = std::clamp(std::round(value), double{std::numeric_limits<Integer>::min()},
                                    double{std::numeric_limits<Integer>::max()});
  return static_cast<Integer>(clamped);
}

// Returns the value's width.
std::size_t writeValue(uint8_t* at, VariableType type, double value) {
  switch (type) {
    // The cast to unsigned keeps the two's complement bits: -2 is stored as 0xFFFE, which the
    // reader casts back.
    case VariableType::Int16: writeU16(at, static_cast<uint16_t>(toInteger<int16_t>(value))); return 2;
    case VariableType::UInt16: writeU16(at, toInteger<uint16_t>(value)); return 2;
    case VariableType::Int32: writeU32(at, static_cast<uint32_t>(toInteger<int32_t>(value))); return 4;
    case VariableType::UInt32: writeU32(at, toInteger<uint32_t>(value)); return 4;
    case VariableType::Float32: {
      constexpr double kMax = std::numeric_limits<float>::max();
      // A finite double beyond the float range has no defined conversion, so it is held at the
      // largest float; infinities end there too. NaN is kept as NaN.
      const double clamped = std::isnan(value) ? value : std::clamp(value, -kMax, kMax);
      writeU32(at, std::bit_cast<uint32_t>(static_cast<float>(clamped)));
      return 4;
    }
  }
  throw std::invalid_argument("unknown variable type");
}

// Sums the time stamp and the value widths, then settles the record size. With an Int16 and a
// Float32 the need is 9 + 2 + 4 = 15: a described size of 0 gives 15, 14 throws, and 1000 is kept
// and leaves 985 bytes of padding.
uint16_t recordSizeFor(const JournalDescription& description) {
  std::size_t needed = layout::kRecordTimeSize;
  for (const auto& variable : description.variables) {
    const std::size_t width = valueWidth(static_cast<uint8_t>(variable.type));
    if (width == 0) throw std::invalid_argument("unknown variable type");
    needed += width;
  }
  if (needed > kMaxCount) throw std::invalid_argument("the values do not fit a record");
  if (description.recordSize == 0) return static_cast<uint16_t>(needed);
  if (description.recordSize < needed) throw std::invalid_argument("record size too small for the values");
  return description.recordSize;
}

std::vector<uint8_t> buildHeader(const JournalDescription& description, uint16_t recordSize, uint16_t recordCount) {
  const auto variableCount = static_cast<uint16_t>(description.variables.size());
  // The zero fill matters: whatever is not written below, including the rest of each text field,
  // stays zero.
  std::vector<uint8_t> header(layout::headerLength(variableCount), 0);
  uint8_t* h = header.data();
  std::copy(layout::kSignature.begin(), layout::kSignature.end(), h + layout::kSignatureAt);
  writeU16(h + layout::kVersionAt, layout::kFormatVersion);
  writeU16(h + layout::kVariableCountAt, variableCount);
  writeU32(h + layout::kHeaderLengthAt, static_cast<uint32_t>(header.size()));
  // Widening first keeps the product out of int, where two large 16-bit values would overflow. The
  // largest, 65535 × 65535 = 4294836225, still fits 32 bits.
  writeU32(h + layout::kDataLengthAt, uint32_t{recordSize} * recordCount);
  writeU16(h + layout::kRecordSizeAt, recordSize);
  writeU16(h + layout::kRecordCountAt, recordCount);

  writeText(h + layout::kVersionTextAt, layout::kVersionTextWidth, description.versionText);
  writeText(h + layout::kControllerNameAt, layout::kControllerNameWidth, description.controllerName);
  writeDateTime(h + layout::kFirstPowerOnAt, description.firstPowerOn);
  writeDateTime(h + layout::kLastPowerOnAt, description.lastPowerOn);
  writeDateTime(h + layout::kSettingsSavedAt, description.settingsSaved);
  writeDateTime(h + layout::kParametersRequestedAt, description.parametersRequested);

  uint8_t* descriptor = h + layout::kDescriptorsAt;
  for (const auto& variable : description.variables) {
    writeU16(descriptor + layout::kDescriptorNumberAt, variable.number);
    descriptor[layout::kDescriptorTypeAt] = static_cast<uint8_t>(variable.type);
    writeText(descriptor + layout::kDescriptorNameAt, layout::kDescriptorNameWidth, variable.name);
    descriptor += layout::kDescriptorSize;
  }
  // Must stay after every write above, since the checksums cover those bytes.
  sealHeader(header);
  return header;
}

}  // namespace

// The counts are checked first because buildHeader narrows both to 16 bits without looking.
Journal buildJournal(const JournalDescription& description, const std::vector<JournalRecord>& records) {
  if (description.variables.size() > kMaxCount) throw std::invalid_argument("too many variables");
  if (records.size() > kMaxCount) throw std::invalid_argument("too many records");
  const uint16_t recordSize = recordSizeFor(description);
  Journal journal;
  journal.header = buildHeader(description, recordSize, static_cast<uint16_t>(records.size()));
  journal.data.assign(records.size() * recordSize, 0);
  uint8_t* record = journal.data.data();
  for (const auto& source : records) {
    // Checked before anything of the record is written: surplus values would run past the room
    // that recordSizeFor measured and would have no variable type.
    if (source.values.size() != description.variables.size()) {
      throw std::invalid_argument("a record needs one value per variable");
    }
    writeRecordTime(record, source.time);
    uint8_t* value = record + layout::kRecordTimeSize;
    for (std::size_t v = 0; v < source.values.size(); ++v) {
      // Values are packed without gaps in description order, the same running sum by which
      // readJournalLayout finds their offsets.
      value += writeValue(value, description.variables[v].type, source.values[v]);
    }
    // Steps by the full record size, not from the last value, so the padding is passed over.
    record += recordSize;
  }
  return journal;
}

Journal buildJournal(const JournalDescription& description, const RecordRun& run) {
  return buildJournal(description, makeRecords(run, description.variables.size()));
}

std::vector<JournalRecord> makeRecords(const RecordRun& run, std::size_t variableCount) {
  if (run.count > kMaxCount) throw std::invalid_argument("too many records");
  std::vector<JournalRecord> records(run.count);
  for (uint32_t i = 0; i < run.count; ++i) {
    // Each stamp is computed from the start rather than from the previous record. The product
    // needs 64 bits: record 2 at a step of 3000000000 ms is already past 32.
    records[i].time = addMilliseconds(run.start, uint64_t{i} * run.stepMs);
    records[i].values.resize(variableCount);
    // Calling an empty std::function would throw, hence the test.
    for (std::size_t v = 0; v < variableCount; ++v) records[i].values[v] = run.valueOf ? run.valueOf(i, v) : 0.0;
  }
  return records;
}

RecordTime addMilliseconds(const RecordTime& time, uint64_t milliseconds) {
  using namespace std::chrono;
  const year_month_day date{year{time.year}, month{time.month}, day{time.day}};
  // chrono's year holds at most 32767; larger years would wrap to valid ones.
  if (time.year > static_cast<int>(year::max()) || !date.ok() || time.hour > 23 || time.minute > 59 ||
      time.second > 59 || time.millisecond > 999) {
    throw std::invalid_argument("not a valid time stamp");
  }
  // Far beyond the calendar's end; keeps the sum below from overflowing.
  if (milliseconds > (uint64_t{1} << 50)) throw std::invalid_argument("time stamp beyond the calendar");
  const auto moment = sys_days{date} + hours{time.hour} + minutes{time.minute} + seconds{time.second} +
                      std::chrono::milliseconds{time.millisecond} +
                      std::chrono::milliseconds{static_cast<int64_t>(milliseconds)};
  // Rounds towards the past, so a moment before 1970 still leaves a time of day that is not
  // negative: 1 ms before the epoch gives 1969-12-31 and 23:59:59.999.
  const auto midnight = floor<days>(moment);
  const year_month_day resultDate{midnight};
  if (!resultDate.ok()) throw std::invalid_argument("time stamp beyond the calendar");
  // The moment has millisecond precision, so the subseconds are milliseconds: 10:20:30.250 plus
  // 1500 ms splits into 10:20:31 and 750.
  const hh_mm_ss clock{moment - midnight};
  return RecordTime{static_cast<uint16_t>(static_cast<int>(resultDate.year())),
                    static_cast<uint8_t>(static_cast<unsigned>(resultDate.month())),
                    static_cast<uint8_t>(static_cast<unsigned>(resultDate.day())),
                    static_cast<uint8_t>(clock.hours().count()),
                    static_cast<uint8_t>(clock.minutes().count()),
                    static_cast<uint8_t>(clock.seconds().count()),
                    static_cast<uint16_t>(clock.subseconds().count())};
}

void sealHeader(std::span<uint8_t> header) {
  if (header.size() < layout::kStartSize + layout::kHeaderChecksumWidth) {
    throw std::invalid_argument("too short for a journal header");
  }
  // The start's checksum goes first because it lies within the range of the whole header's
  // checksum.
  writeU32(header.data() + layout::kStartChecksumAt, crc32(header.first(layout::kStartChecksumAt)));
  // The place comes from the span's size, not from the declared length: for 328 bytes the checksum
  // sits at 324 and covers bytes 0 to 323.
  const std::size_t checksumAt = header.size() - layout::kHeaderChecksumWidth;
  writeU32(header.data() + checksumAt, crc32(header.first(checksumAt)));
}

}  // namespace zarven
