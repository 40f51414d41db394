/*
 * Copies Qt SerialPort's list in the order given, with the full system path as the device, such as
 * /dev/ttyUSB0.
 */
#include <QSerialPortInfo>

#include "zrvclnk/dialogs/serial_port_list.h"

namespace zrvclnk::dialogs {

std::vector<SerialPortEntry> availableSerialPorts() {
  std::vector<SerialPortEntry> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    ports.push_back({info.systemLocation(), info.description()});
  }
  return ports;
}

}  // namespace zrvclnk::dialogs
