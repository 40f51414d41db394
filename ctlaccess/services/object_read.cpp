#include "ctlaccess/services/object_read.h"

namespace ctlaccess {

QString ShortAnswerText(uint16_t returned, uint16_t expected) {
  return QStringLiteral("Неполный ответ контроллера: %1 байт данных вместо %2").arg(returned).arg(expected);
}

std::optional<std::span<const uint8_t>> ReadWholeObject(RequestTransport& transport, uint16_t object, uint16_t length,
                                                        const QString& operation, const uint8_t* parameters) {
  LinkContext& context = transport.context();
  context.Response.fill(0);
  uint16_t dataOffset = 0;
  uint16_t returnedLength = 0;
  if (transport.ReadObject(object, length, operation, true, &dataOffset, &returnedLength, parameters) != 0) {
    return std::nullopt;
  }
  if (returnedLength < length) {
    const TransportHost& host = transport.host();
    host.boxes->show(ShortAnswerText(returnedLength, length),
                     QStringLiteral("%1 :\"%2\"").arg(host.programFileName, operation), platform::BoxType::Error);
    return std::nullopt;
  }
  return std::span<const uint8_t>(context.Response).subspan(dataOffset, length);
}

}  // namespace ctlaccess
