/*
 * Gives the default /dev/ttyS path of a port index and accepts an absolute path as a device name,
 * without looking whether the device exists.
 */
#include "link/serial_device.h"

#include <algorithm>

namespace linklib {

// Negative indexes are clamped, so -1 gives /dev/ttyS0.
QString defaultSerialDevice(int port) { return QStringLiteral("/dev/ttyS%1").arg(std::max(port, 0)); }

std::optional<QString> serialDeviceName(const QString& text) {
  // An absolute path with no control character in it.
  if (!text.startsWith(u'/') || text.size() < 2 ||
      std::ranges::any_of(text, [](QChar c) { return c.category() == QChar::Other_Control; })) {
    return std::nullopt;
  }
  return text;
}

QString serialDeviceRequest() { return QStringLiteral("Укажите полный путь устройства, например /dev/ttyUSB0."); }

}  // namespace linklib
