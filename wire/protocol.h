#pragma once
// The payload conventions of docs/wire-protocol.md that both ends share:
// function codes, the areas and objects of a controller, the error answer and
// its codes, and where request and answer fields lie. The one definition for
// the programs, the link library and the emulator.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wire {

// A payload holds at least the network number and the function code, and
// at most 1071 bytes, both ways.
inline constexpr std::size_t kMinPayload = 2;
inline constexpr std::size_t kMaxPayload = 1071;

// The network numbers a controller answers to; byte 0 of every payload.
inline constexpr std::uint8_t kMinNetNumber = 1;
inline constexpr std::uint8_t kMaxNetNumber = 250;
inline constexpr bool isNetNumber(long long number) { return number >= kMinNetNumber && number <= kMaxNetNumber; }

enum class FunctionCode : std::uint8_t {
  AreaSize = 1,
  ObjectRead = 2,
  AreaPortion = 3,
  ObjectWrite = 4,
};

// Areas (function codes 1 and 3) and objects (codes 2 and 4) of a controller.
inline constexpr std::uint16_t AreaFlashSystem = 0x0900;
inline constexpr std::uint16_t ObjRecordSearch = 0x0AFF;
inline constexpr std::uint16_t AreaJournalHeader = 0x0B00;
inline constexpr std::uint16_t AreaJournalData = 0x0B01;
inline constexpr std::uint16_t ObjHandlerVersion = 0x0B03;
inline constexpr std::uint16_t ObjDateTime = 0x0C02;
inline constexpr std::uint16_t ObjPower = 0x0C04;

// An error answer is [network number, function code | kErrorFlag, error code].
inline constexpr std::uint8_t kErrorFlag = 0x80;
inline constexpr std::size_t kErrorAnswerSize = 3;

enum class ErrorCode : std::uint8_t {
  UnknownFunction = 1,
  UnknownAreaOrObject = 2,
  BadLength = 3,
  BadOffset = 4,
  WriteRefused = 5,
};

// Offsets within payloads, requests and answers alike. The head of codes 2, 3
// and 4 is six bytes; code 3 puts its 4-byte offset before the data.
inline constexpr std::size_t kNetworkOffset = 0;
inline constexpr std::size_t kFunctionOffset = 1;
inline constexpr std::size_t kNumberOffset = 2;         // area or object number, all codes
inline constexpr std::size_t kCountOffset = 4;          // length/count of codes 2, 3, 4; size of code 1
inline constexpr std::size_t kPortionOffsetOffset = 6;  // code 3: offset within the area
inline constexpr std::size_t kObjectDataOffset = 6;     // codes 2 and 4: data
inline constexpr std::size_t kPortionDataOffset = 10;   // code 3: data
inline constexpr std::uint16_t kAreaSizeRequestLength = 4;  // code 1
inline constexpr std::uint16_t kObjectHeadLength = 6;       // codes 2 and 4, before parameters or data
inline constexpr std::uint16_t kPortionRequestLength = 10;  // code 3
inline constexpr std::uint16_t kAreaSizeAnswerLength = 8;   // code 1
// The most data one payload carries after the head of codes 2 and 4 (1065),
// and after the head of a code 3 answer (1061).
inline constexpr std::uint16_t kMaxObjectData = kMaxPayload - kObjectDataOffset;
inline constexpr std::uint16_t kMaxPortionData = kMaxPayload - kPortionDataOffset;

// The error code of an error answer, or nothing when the payload is not one.
inline std::optional<ErrorCode> errorOf(std::span<const std::uint8_t> answer) {
  if (answer.size() != kErrorAnswerSize || (answer[kFunctionOffset] & kErrorFlag) == 0) return std::nullopt;
  return static_cast<ErrorCode>(answer[2]);
}

}  // namespace wire
