#include "ctlaccess/services/power.h"

#include <bit>

#include "ctlaccess/services/busy_scope.h"
#include "ctlaccess/services/object_read.h"

namespace ctlaccess {
namespace {

constexpr std::size_t kVoltageAt = 0;
constexpr std::size_t kFrequencyAt = 4;
constexpr std::size_t kTemperatureAt = 8;

float floatAt(std::span<const uint8_t, PowerReadings::Size> bytes, std::size_t at) {
  uint32_t bits = 0;
  for (std::size_t i = 4; i-- > 0;) bits = bits << 8 | bytes[at + i];
  return std::bit_cast<float>(bits);
}

}  // namespace

PowerReadings PowerReadings::fromBytes(std::span<const uint8_t, Size> bytes) {
  return {floatAt(bytes, kVoltageAt), floatAt(bytes, kFrequencyAt), floatAt(bytes, kTemperatureAt)};
}

QString FormatPowerReadings(const PowerReadings& readings) {
  return QString::asprintf("Uпит=%6.2f,  Fпит=%6.2f,  tв.к=%6.2f", static_cast<double>(readings.voltage),
                           static_cast<double>(readings.frequency), static_cast<double>(readings.temperature));
}

void BtnUClick(ProgramState& state, const std::function<void(const QString& text)>& showText) {
  const BusyScope busy(state.link);
  if (!busy.taken()) return;
  showText(QString());
  const auto data =
      ReadWholeObject(state.transport, ObjPower, PowerReadings::Size, QStringLiteral("Получить данные по питанию"));
  if (!data) return;
  showText(FormatPowerReadings(PowerReadings::fromBytes(data->first<PowerReadings::Size>())));
}

}  // namespace ctlaccess
