#include "link/serial_device.h"

#include <QRegularExpression>
#include <algorithm>

namespace linklib {
namespace {

// Windows numbers its serial ports from COM1 to COM256.
constexpr int kLastComPort = 256;
const QString kDevicePrefix = QStringLiteral("\\\\.\\");

}  // namespace

QString defaultSerialDevice(int port) { return kDevicePrefix + QStringLiteral("COM%1").arg(std::max(port, 0) + 1); }

std::optional<QString> serialDeviceName(const QString& text) {
  // "COMn" and "\\.\COMn"; any other device of the "\\.\" space by its name
  // (a virtual port driver's own names), but nothing that could leave it.
  static const QRegularExpression comPort(QStringLiteral("^(?:\\\\\\\\\\.\\\\)?COM([1-9][0-9]{0,2})$"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (const auto match = comPort.match(text); match.hasMatch()) {
    const int number = match.captured(1).toInt();
    if (number > kLastComPort) return std::nullopt;
    return kDevicePrefix + QStringLiteral("COM%1").arg(number);
  }
  static const QRegularExpression otherDevice(QStringLiteral("^\\\\\\\\\\.\\\\[A-Za-z0-9_.-]+$"));
  if (otherDevice.match(text).hasMatch() && !text.contains(QStringLiteral(".."))) return text;
  return std::nullopt;
}

QString serialDeviceRequest() { return QStringLiteral("Укажите последовательный порт, например COM3."); }

}  // namespace linklib
