#pragma once
// What the system knows of the adapter behind a serial device: on Linux, from
// sysfs (the driver, a USB adapter's ids, names and serial number, an FTDI
// adapter's latency timer) and from the stable names udev makes under
// /dev/serial/by-id/. Elsewhere nothing is known.
//
// Strings a USB device reports are the device's own and may hold anything:
// they are cut to a sane length here, and a caller prints them as text from
// outside.
#include <QString>
#include <optional>

namespace platform {

struct SerialAdapterPlaces {
  QString sysfs = QStringLiteral("/sys");
  QString byId = QStringLiteral("/dev/serial/by-id");
};

struct SerialAdapterFacts {
  QString ttyName;  // "ttyUSB0"
  QString driver;   // "ftdi_sio", "cp210x", "cdc_acm", "serial8250"; empty when sysfs names none
  bool usb = false;  // a USB device lies on the way to the port
  QString vendorId;  // four hex digits, "0403"
  QString productId;
  QString manufacturer;  // the device's own names
  QString product;
  QString serialNumber;
  QString byIdPath;  // the stable name of the device, when udev made one
  std::optional<int> latencyTimerMs;  // an FTDI adapter's latency timer
};

// The facts of `device` (a path, symbolic links followed), or nothing when the
// system has no hardware behind it (a pseudo-terminal, an unknown device, an
// OS without sysfs).
std::optional<SerialAdapterFacts> serialAdapterFacts(const QString& device, const SerialAdapterPlaces& places = {});

// Whether the driver holds `device` in low-latency mode, asked through a
// descriptor of this process open on it (the link library's, which holds the
// device exclusively); nothing when this process has it not open or the
// driver does not say (a pseudo-terminal).
std::optional<bool> lowLatencyOfOpenDevice(const QString& device);

}  // namespace platform
