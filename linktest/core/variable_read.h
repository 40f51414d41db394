#pragma once
// The variable read: linktest's own object-read request (no request loop, one
// attempt), the check of the answer's length, and the four number forms a
// variable is shown in.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/zrvclnk_api.h"
#include "wire/protocol.h"

namespace linktest {

// An object read without parameter bytes: the start variable is the object
// number, the byte count its length.
using VariableRequest = std::array<uint8_t, wire::kObjectHeadLength>;
VariableRequest BuildVariableRequest(uint8_t netNumber, uint16_t startVariable, uint16_t byteCount);

// Room for the longest answer, 1024 data bytes after the six-byte head.
inline constexpr std::size_t kAnswerBufferSize = 1040;
using AnswerBuffer = std::array<uint8_t, kAnswerBufferSize>;

struct VariableAnswer {
  // 0: read; negative: the library's error code; kCodeWrongAnswerLength: the
  // answer is not the byte count plus the head; other positive values as the
  // library gave them.
  int32_t code = 0;
  std::span<const uint8_t> data;  // the byte count's bytes after the head; empty unless code is 0
};

// Sends the request through `request` and checks the answer's length. Every
// result that is not negative gets the length check.
VariableAnswer RequestVariables(ZrvRequestFunction request, int32_t port, uint8_t netNumber, uint16_t startVariable,
                                uint16_t byteCount, AnswerBuffer& answer);

// " " and the 32 bits, most significant first, in groups of eight joined by
// "-", and " ": 37 characters.
QString FormatBits32(uint32_t value);

inline constexpr int kVariableColumns = 5;
using VariableRowTexts = std::array<QString, kVariableColumns>;

// The texts of one grid row: row and variable number, the bits as a
// single-precision number, unsigned, bits, hexadecimal.
VariableRowTexts FormatVariableRow(uint32_t row, uint32_t number, uint32_t value);

}  // namespace linktest
