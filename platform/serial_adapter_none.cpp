/*
 * Answers both adapter questions with nothing, whatever the device.
 */
#include "platform/serial_adapter.h"

namespace platform {

std::optional<SerialAdapterFacts> serialAdapterFacts(const QString&, const SerialAdapterPlaces&) { return std::nullopt; }

std::optional<bool> lowLatencyOfOpenDevice(const QString&) { return std::nullopt; }

}  // namespace platform
