#include "link/variable_read.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "wire/payloads.h"

namespace linklib {
namespace {

// A C format applied as printf does, also to infinities and NaNs.
template <typename... Values>
QString printed(const char* format, Values... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return QString::fromLatin1(text);
}

// The float column as glibc's printf gives it; a NaN's sign is spelled out
// here, since the C runtimes of Windows drop it or print it otherwise.
QString printedFloat(float value) {
  if (std::isnan(value)) return std::signbit(value) ? QStringLiteral(" -nan ") : QStringLiteral(" nan ");
  return printed(" %0.7g ", static_cast<double>(value));
}

}  // namespace

VariableAnswer RequestVariables(ZrvRequestFunction request, int32_t port, uint8_t netNumber, uint16_t startVariable,
                                uint16_t byteCount, AnswerBuffer& answer) {
  const wire::Bytes frame = wire::objectReadRequest(netNumber, startVariable, byteCount);
  uint16_t answerLength = 0;
  VariableAnswer result;
  result.code = request(port, frame.data(), static_cast<uint16_t>(frame.size()), answer.data(),
                        static_cast<uint16_t>(answer.size()), &answerLength);
  if (result.code < 0) return result;
  const std::size_t expected = wire::kObjectDataOffset + std::size_t{byteCount};
  // A length beyond the buffer is refused as well, so the data never lie
  // outside it whatever the library reports.
  if (answerLength != expected || expected > answer.size()) {
    result.code = kCodeWrongAnswerLength;
    return result;
  }
  const auto received = std::span<const uint8_t>(answer).first(answerLength);
  if (wire::checkAnswer(frame, received) != wire::AnswerFault::None) {
    result.code = kCodeWrongAnswerLength;
  } else if (result.code == 0) {
    result.data = wire::answerObjectData(received);
  }
  return result;
}

QString FormatBits32(uint32_t value) {
  QString text(QStringLiteral(" "));
  for (int bit = 31; bit >= 0; --bit) {
    text += (value >> bit) & 1U ? u'1' : u'0';
    if (bit % 8 == 0 && bit > 0) text += u'-';
  }
  return text + u' ';
}

VariableRowTexts FormatVariableRow(uint32_t row, uint32_t number, uint32_t value) {
  return {
      printed(" %4u : %5lu ", row, static_cast<unsigned long>(number)),
      printedFloat(std::bit_cast<float>(value)),
      printed(" %10lu ", static_cast<unsigned long>(value)),
      FormatBits32(value),
      printed(" %08X ", value),
  };
}

}  // namespace linklib
