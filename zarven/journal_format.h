#pragma once
// The journal layout shared by the library's check, the generator and the
// reader: offsets, the checksum and the header checks. docs/journal-format.md
// describes the same layout for people.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zarven {

enum class VariableType : uint8_t {
  Int16 = 1,
  UInt16 = 2,
  Int32 = 3,
  UInt32 = 4,
  Float32 = 5,
};

// Bytes a value of the type takes in a record; 0 for a type the format lacks.
std::size_t valueWidth(uint8_t type);

// A record's time stamp, to the millisecond; fields in the order they are stored.
struct RecordTime {
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint16_t millisecond = 0;

  auto operator<=>(const RecordTime&) const = default;
};

namespace layout {

inline constexpr std::array<uint8_t, 8> kSignature = {'Z', 'R', 'V', 'J', 'R', 'N', 'L', 0x1A};
inline constexpr uint16_t kFormatVersion = 1;

// Header start.
inline constexpr std::size_t kStartSize = 84;
inline constexpr std::size_t kSignatureAt = 0;
inline constexpr std::size_t kVersionAt = 8;
inline constexpr std::size_t kVariableCountAt = 10;
inline constexpr std::size_t kHeaderLengthAt = 12;
inline constexpr std::size_t kDataLengthAt = 16;
inline constexpr std::size_t kRecordSizeAt = 20;
inline constexpr std::size_t kRecordCountAt = 22;
inline constexpr std::size_t kStartChecksumAt = 80;

// Controller block, right after the header start.
inline constexpr std::size_t kVersionTextAt = 84;
inline constexpr std::size_t kVersionTextWidth = 64;
inline constexpr std::size_t kControllerNameAt = 148;
inline constexpr std::size_t kControllerNameWidth = 76;
inline constexpr std::size_t kFirstPowerOnAt = 224;
inline constexpr std::size_t kLastPowerOnAt = 231;
inline constexpr std::size_t kSettingsSavedAt = 238;
inline constexpr std::size_t kParametersRequestedAt = 245;
inline constexpr std::size_t kDateTimeWidth = 7;

// Variable descriptors, one per variable, then the header checksum.
inline constexpr std::size_t kDescriptorsAt = 252;
inline constexpr std::size_t kDescriptorSize = 36;
inline constexpr std::size_t kDescriptorNumberAt = 0;
inline constexpr std::size_t kDescriptorTypeAt = 2;
inline constexpr std::size_t kDescriptorNameAt = 4;
inline constexpr std::size_t kDescriptorNameWidth = 32;
inline constexpr std::size_t kHeaderChecksumWidth = 4;

// A record: its time stamp, the values in descriptor order, zeros up to the record size.
inline constexpr std::size_t kRecordTimeSize = 9;

constexpr uint64_t headerLength(uint64_t variableCount) {
  return kDescriptorsAt + variableCount * kDescriptorSize + kHeaderChecksumWidth;
}

}  // namespace layout

// CRC-32 as in IEEE 802.3 and zlib: polynomial 0x04C11DB7 reflected, initial
// value and final XOR 0xFFFFFFFF; "123456789" gives 0xCBF43926.
uint32_t crc32(std::span<const uint8_t> bytes);

inline uint16_t readU16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}
inline uint32_t readU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
         (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}
inline void writeU16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
inline void writeU32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The figures of a header start the check accepted.
struct HeaderStart {
  uint16_t variableCount = 0;
  uint32_t headerLength = 0;
  uint32_t dataLength = 0;
  uint16_t recordSize = 0;
  uint16_t recordCount = 0;
};

// ZJ_OK or an error code of zarven.h. Reads at most the first 84 of `bytes`.
int32_t checkHeaderStart(std::span<const uint8_t> bytes, HeaderStart& start);
// The start's check, then the rest of the header; reads at most its declared length.
int32_t checkWholeHeader(std::span<const uint8_t> bytes, HeaderStart& start);

}  // namespace zarven
