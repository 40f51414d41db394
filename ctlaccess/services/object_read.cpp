/*
 * Turns an answer with too few data bytes into a failure that carries both byte counts.
 * ReadWholeObject makes that failure, and ShowShortAnswer later builds the box's text from its
 * counts.
 */
#include "ctlaccess/services/object_read.h"

namespace ctlaccess {

QString ShortAnswerText(uint32_t returned, uint32_t expected) {
  return QStringLiteral("Неполный ответ контроллера: %1 байт данных вместо %2").arg(returned).arg(expected);
}

void ShowShortAnswer(ProgramState& state, const Failure& failure) {
  // Failures of other kinds get no box here, so a caller may pass on whatever failure it got.
  if (failure.kind != FailureClass::ShortAnswer) return;
  state.boxes().show(ShortAnswerText(failure.received, failure.expected),
                     QStringLiteral("%1 :\"%2\"").arg(state.names().ProgramFileName, OperationName(failure.operation)),
                     platform::BoxType::Error);
}

Outcome<std::span<const uint8_t>> ReadWholeObject(RequestTransport& transport, uint16_t object, uint16_t length,
                                                  Operation operation, bool report,
                                                  std::span<const uint8_t> parameters) {
  auto data = transport.ReadObject(object, length, operation, report, parameters);
  if (!data) return data;
  // With a `length` of 8, an answer of 7 bytes fails and one of 9 passes uncut, so callers take
  // the first `length` bytes themselves.
  if (data->size() < length) {
    Failure failure;
    failure.kind = FailureClass::ShortAnswer;
    failure.operation = operation;
    failure.port = transport.context().Port;
    failure.received = static_cast<uint32_t>(data->size());
    failure.expected = length;
    return failure;
  }
  return data;
}

}  // namespace ctlaccess
