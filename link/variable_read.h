#pragma once
// The variable read that linktest and ctltool share: one object read of a run
// of controller variables through the link library (no request loop, one
// attempt), the check of its answer, and the four number forms a variable is
// shown in.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/zrvclnk_api.h"

namespace linklib {

// Room for the longest answer, 1024 data bytes after the six-byte head.
inline constexpr std::size_t kAnswerBufferSize = 1040;
using AnswerBuffer = std::array<uint8_t, kAnswerBufferSize>;

// The result code of an answer that is not the one asked for: not the byte
// count plus the head long, or not the answer to the request sent.
inline constexpr int32_t kCodeWrongAnswerLength = 2;

struct VariableAnswer {
  // 0: read; negative: the library's error code; kCodeWrongAnswerLength: see
  // there; other positive values as the library gave them.
  int32_t code = 0;
  std::span<const uint8_t> data;  // the byte count's bytes after the head; empty unless code is 0
};

// Sends an object read without parameter bytes through `request`: the start
// variable is the object number, the byte count its length. Every result that
// is not negative gets the answer checked: its length, then the answer check
// of the wire protocol (wire::checkAnswer).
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

}  // namespace linklib
