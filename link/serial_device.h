#pragma once
// Serial device names as this system writes them: a device path on Linux,
// "\\.\COMn" on Windows (where "COMn" alone is taken too).
#include <QString>
#include <optional>

namespace linklib {

// The device behind port index `port` (0 = COM1) when nothing else is set.
QString defaultSerialDevice(int port);
// The device a link address names, in the form it is opened by; nothing when
// `text` is no device name of this system.
std::optional<QString> serialDeviceName(const QString& text);
// What the settings dialog asks for when the device it was given is none.
QString serialDeviceRequest();

}  // namespace linklib
