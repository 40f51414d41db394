#pragma once
// The data objects of a controller as they travel: one layout each, shared by
// the programs and the emulator. Every field is read and written explicitly
// (little-endian), never through a compiler's struct layout.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "wire/protocol.h"

namespace wire {

// Object ObjDateTime, the same 8 bytes in the read answer and in the set
// request: second, minute, hour, day, month, year (little-endian, at the odd
// offset 5), weekday.
struct ControllerDateTime {
  static constexpr std::uint16_t Object = ObjDateTime;
  static constexpr std::size_t Size = 8;

  std::uint8_t second = 0;
  std::uint8_t minute = 0;
  std::uint8_t hour = 0;
  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::uint16_t year = 0;
  std::uint8_t weekday = 0;  // 0 = Sunday … 6 = Saturday

  std::array<std::uint8_t, Size> toBytes() const;
  static ControllerDateTime fromBytes(std::span<const std::uint8_t, Size> bytes);
  friend bool operator==(const ControllerDateTime&, const ControllerDateTime&) = default;
};

// Object ObjRecordSearch, 11 bytes, the same layout as the request's
// parameters and as the answer: record number, year (both little-endian),
// month, day, hour, minute, second, millisecond (little-endian). Year first,
// unlike ControllerDateTime.
struct RecordSearchKey {
  static constexpr std::uint16_t Object = ObjRecordSearch;
  static constexpr std::size_t Size = 11;

  std::uint16_t record = 0;  // 0 in a key; in an answer the record found, 0 = none
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint16_t millisecond = 0;

  std::array<std::uint8_t, Size> toBytes() const;
  static RecordSearchKey fromBytes(std::span<const std::uint8_t, Size> bytes);
  friend bool operator==(const RecordSearchKey&, const RecordSearchKey&) = default;
};

// Object ObjPower: three little-endian IEEE 754 single-precision numbers.
struct PowerReadings {
  static constexpr std::uint16_t Object = ObjPower;
  static constexpr std::size_t Size = 12;

  float voltage = 0;
  float frequency = 0;
  float temperature = 0;

  std::array<std::uint8_t, Size> toBytes() const;
  static PowerReadings fromBytes(std::span<const std::uint8_t, Size> bytes);
};

// Object ObjHandlerVersion: four version numbers, then the version's date:
// year (little-endian), month, day.
struct HandlerVersion {
  static constexpr std::uint16_t Object = ObjHandlerVersion;
  static constexpr std::size_t Size = 8;

  std::array<std::uint8_t, 4> Number{};
  std::uint16_t Year = 0;
  std::uint8_t Month = 0;
  std::uint8_t Day = 0;

  std::array<std::uint8_t, Size> toBytes() const;
  static HandlerVersion fromBytes(std::span<const std::uint8_t, Size> bytes);
  friend bool operator==(const HandlerVersion&, const HandlerVersion&) = default;
};

}  // namespace wire
