#pragma once
// Reading one data object of a known length (function code 2): the clock, the
// record search, the power readings and the handler version.
#include <QString>
#include <cstdint>
#include <span>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"

namespace ctlaccess {

// ReadObject of an object `length` bytes long: its bytes in Response, or the
// failure. An answer that carries fewer bytes than the object has is a short
// answer, never a value.
Outcome<std::span<const uint8_t>> ReadWholeObject(RequestTransport& transport, uint16_t object, uint16_t length,
                                                  Operation operation, bool report,
                                                  std::span<const uint8_t> parameters = {});

// A typed object (wire/objects.h) read whole.
template <typename Object>
Outcome<Object> ReadTypedObject(RequestTransport& transport, Operation operation, bool report,
                                std::span<const uint8_t> parameters = {}) {
  const auto data = ReadWholeObject(transport, Object::Object, Object::Size, operation, report, parameters);
  if (!data) return data.failure();
  return Object::fromBytes(data->template first<Object::Size>());
}

// The text of the box for an answer with `returned` data bytes of `expected`.
QString ShortAnswerText(uint32_t returned, uint32_t expected);
// The box the window shows for a short object answer, captioned as the
// transport's boxes of `operation`.
void ShowShortAnswer(ProgramState& state, const Failure& failure);

}  // namespace ctlaccess
