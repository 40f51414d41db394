#pragma once
// The payload conventions of docs/wire-protocol.md that both ends share:
// function codes, the error answer and its codes, and where answer fields lie.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wire {

enum class FunctionCode : std::uint8_t {
  AreaSize = 1,
  ObjectRead = 2,
  AreaPortion = 3,
  ObjectWrite = 4,
};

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

// Offsets within payloads.
inline constexpr std::size_t kNetworkOffset = 0;
inline constexpr std::size_t kFunctionOffset = 1;
inline constexpr std::size_t kNumberOffset = 2;         // area or object number, all codes
inline constexpr std::size_t kCountOffset = 4;          // length/count of codes 2, 3, 4; size of code 1
inline constexpr std::size_t kPortionOffsetOffset = 6;  // code 3: offset within the area
inline constexpr std::size_t kObjectDataOffset = 6;     // codes 2 and 4: data
inline constexpr std::size_t kPortionDataOffset = 10;   // code 3: data

// The error code of an error answer, or nothing when the payload is not one.
inline std::optional<ErrorCode> errorOf(std::span<const std::uint8_t> answer) {
  if (answer.size() != kErrorAnswerSize || (answer[kFunctionOffset] & kErrorFlag) == 0) return std::nullopt;
  return static_cast<ErrorCode>(answer[2]);
}

}  // namespace wire
