/*
 * Reads three supply values as one typed object, under an exchange scope, and formats them into
 * one line of text.
 */
#include "ctlaccess/services/power.h"

#include "ctlaccess/services/object_read.h"

namespace ctlaccess {

QString FormatPowerReadings(const PowerReadings& readings) {
  return QString::asprintf("Uпит=%6.2f,  Fпит=%6.2f,  tв.к=%6.2f", static_cast<double>(readings.voltage),
                           static_cast<double>(readings.frequency), static_cast<double>(readings.temperature));
}

Outcome<PowerReadings> ReadPowerReadings(ProgramState& state) {
  const ExchangeScope busy(state);
  if (!busy.taken()) return busyFailure();
  return ReadTypedObject<PowerReadings>(state.transport(), Operation::Power, true);
}

void BtnUClick(ProgramState& state, const std::function<void(const QString& text)>& showText) {
  // Leaves before the text is emptied, so a click during an exchange keeps the reading already
  // shown.
  if (state.link.Busy != 0) return;
  showText(QString());
  const auto readings = ReadPowerReadings(state);
  if (readings) {
    showText(FormatPowerReadings(*readings));
  } else {
    // The text stays empty here; the call adds a box for a short answer only.
    ShowShortAnswer(state, readings.failure());
  }
}

}  // namespace ctlaccess
