/*
 * Converts four controller objects between their structs and fixed-size byte runs. Both directions
 * of an object use the same table of offsets, so a layout changes in one place and reading stays
 * the mirror of writing. The fixed extent of the span settles the size at compile time, but field
 * values pass unchecked: a month of 13 comes through as it is.
 */
#include "wire/objects.h"

#include "wire/bytes.h"

namespace wire {
namespace {

namespace clock {
constexpr std::size_t kSecond = 0;
constexpr std::size_t kMinute = 1;
constexpr std::size_t kHour = 2;
constexpr std::size_t kDay = 3;
constexpr std::size_t kMonth = 4;
// The year fills bytes 5 and 6, so the weekday follows at 7.
constexpr std::size_t kYear = 5;
constexpr std::size_t kWeekday = 7;
}  // namespace clock

namespace key {
constexpr std::size_t kRecord = 0;
constexpr std::size_t kYear = 2;
constexpr std::size_t kMonth = 4;
constexpr std::size_t kDay = 5;
constexpr std::size_t kHour = 6;
constexpr std::size_t kMinute = 7;
constexpr std::size_t kSecond = 8;
// Two bytes, 9 and 10, which end the 11-byte key.
constexpr std::size_t kMillisecond = 9;
}  // namespace key

namespace power {
// Each float takes four bytes, so the three fill bytes 0 to 11.
constexpr std::size_t kVoltage = 0;
constexpr std::size_t kFrequency = 4;
constexpr std::size_t kTemperature = 8;
}  // namespace power

namespace version {
constexpr std::size_t kNumber = 0;
constexpr std::size_t kYear = 4;
constexpr std::size_t kMonth = 6;
constexpr std::size_t kDay = 7;
}  // namespace version

}  // namespace

std::array<std::uint8_t, ControllerDateTime::Size> ControllerDateTime::toBytes() const {
  std::array<std::uint8_t, Size> bytes{};
  bytes[clock::kSecond] = second;
  bytes[clock::kMinute] = minute;
  bytes[clock::kHour] = hour;
  bytes[clock::kDay] = day;
  bytes[clock::kMonth] = month;
  put16(&bytes[clock::kYear], year);
  bytes[clock::kWeekday] = weekday;
  return bytes;
}

// The bytes 07 05 09 13 0C D1 07 03 read as 09:05:07 on day 19 of month 12, year 2001 (07D1),
// weekday 3.
ControllerDateTime ControllerDateTime::fromBytes(std::span<const std::uint8_t, Size> bytes) {
  ControllerDateTime value;
  value.second = bytes[clock::kSecond];
  value.minute = bytes[clock::kMinute];
  value.hour = bytes[clock::kHour];
  value.day = bytes[clock::kDay];
  value.month = bytes[clock::kMonth];
  value.year = get16(&bytes[clock::kYear]);
  value.weekday = bytes[clock::kWeekday];
  return value;
}

std::array<std::uint8_t, RecordSearchKey::Size> RecordSearchKey::toBytes() const {
  std::array<std::uint8_t, Size> bytes{};
  put16(&bytes[key::kRecord], record);
  put16(&bytes[key::kYear], year);
  bytes[key::kMonth] = month;
  bytes[key::kDay] = day;
  bytes[key::kHour] = hour;
  bytes[key::kMinute] = minute;
  bytes[key::kSecond] = second;
  put16(&bytes[key::kMillisecond], millisecond);
  return bytes;
}

// The bytes 39 00 D1 07 0C 13 09 3B 3A 78 00 read as record 57 at 09:59:58.120 on day 19 of month
// 12, year 2001.
RecordSearchKey RecordSearchKey::fromBytes(std::span<const std::uint8_t, Size> bytes) {
  RecordSearchKey value;
  value.record = get16(&bytes[key::kRecord]);
  value.year = get16(&bytes[key::kYear]);
  value.month = bytes[key::kMonth];
  value.day = bytes[key::kDay];
  value.hour = bytes[key::kHour];
  value.minute = bytes[key::kMinute];
  value.second = bytes[key::kSecond];
  value.millisecond = get16(&bytes[key::kMillisecond]);
  return value;
}

std::array<std::uint8_t, PowerReadings::Size> PowerReadings::toBytes() const {
  std::array<std::uint8_t, Size> bytes{};
  putFloat(&bytes[power::kVoltage], voltage);
  putFloat(&bytes[power::kFrequency], frequency);
  putFloat(&bytes[power::kTemperature], temperature);
  return bytes;
}

PowerReadings PowerReadings::fromBytes(std::span<const std::uint8_t, Size> bytes) {
  // The values are matched to the fields by position, so they must follow the order of
  // declaration; as all are floats, the compiler would accept a swap.
  return {getFloat(&bytes[power::kVoltage]), getFloat(&bytes[power::kFrequency]),
          getFloat(&bytes[power::kTemperature])};
}

std::array<std::uint8_t, HandlerVersion::Size> HandlerVersion::toBytes() const {
  std::array<std::uint8_t, Size> bytes{};
  // The numbers fill bytes 0 to 3, right up to the year at 4; a longer Number would run into it.
  for (std::size_t i = 0; i < Number.size(); ++i) bytes[version::kNumber + i] = Number[i];
  put16(&bytes[version::kYear], Year);
  bytes[version::kMonth] = Month;
  bytes[version::kDay] = Day;
  return bytes;
}

HandlerVersion HandlerVersion::fromBytes(std::span<const std::uint8_t, Size> bytes) {
  HandlerVersion value;
  for (std::size_t i = 0; i < value.Number.size(); ++i) value.Number[i] = bytes[version::kNumber + i];
  value.Year = get16(&bytes[version::kYear]);
  value.Month = bytes[version::kMonth];
  value.Day = bytes[version::kDay];
  return value;
}

}  // namespace wire
