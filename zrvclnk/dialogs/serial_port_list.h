#pragma once
// The serial ports the system knows of, for the settings dialog to offer:
// Qt SerialPort's list on Linux, the registry's SERIALCOMM key on Windows.
#include <QString>
#include <vector>

namespace zrvclnk::dialogs {

struct SerialPortEntry {
  QString device;       // what the settings store and the transport opens
  QString description;  // what the system calls it; may be empty
};

std::vector<SerialPortEntry> availableSerialPorts();

}  // namespace zrvclnk::dialogs
