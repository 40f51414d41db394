#pragma once
// The serial transport of this system: Windows has a file of its own.
#ifdef _WIN32
#include "zrvclnk/serial_transport_win.h"
#else
#include <QString>
#include <string>

#include "zrvclnk/link_settings.h"
#include "zrvclnk/descriptor_transport.h"

namespace zrvclnk {

// A serial device (or a pseudo-terminal) through termios, in raw mode and
// held exclusively while open, its driver asked for low latency unless the
// port's settings say not to.
class SerialTransport final : public DescriptorTransport {
 public:
  explicit SerialTransport(const PortSettings& settings) : settings_(settings) {}
  ~SerialTransport() override { close(); }
  SerialTransport(const SerialTransport&) = delete;
  SerialTransport& operator=(const SerialTransport&) = delete;

  LinkError open(const Deadline& deadline) override;
  void flushInput() override;

  // Modem control: DTR low hangs a modem up. False where the device has no
  // modem lines (a pseudo-terminal).
  bool setDtr(bool raised);
  // A port on the machine's own bus hands each byte on within a few
  // character times; anything else keeps the floor of a bursty link.
  Duration frameGapFloor() const override;

 private:
  ssize_t readBytes(std::span<std::uint8_t> buffer) override;
  ssize_t writeBytes(std::span<const std::uint8_t> bytes) override;
  LinkError failureCode(int error) const override;
  void beforeClose(int fd) override;
  LinkError configure(int fd);
  void askLowLatency(int fd);

  PortSettings settings_;
  bool pseudoTerminal_ = false;
  bool onBoard_ = false;
  bool heldExclusively_ = false;  // this transport set the device's exclusive mode
  bool madeLowLatency_ = false;   // this transport set the driver's low-latency mode
};

// The library's code for an errno met while opening a device.
LinkError openError(int error);

// Whether `device` is a pseudo-terminal: it has no rate of its own.
bool isPseudoTerminal(const QString& device);

// The group to name when `device` refused the user: the device's group when
// that group may read and write it, else the usual one of serial devices.
std::string accessGroupOf(const QString& device);

}  // namespace zrvclnk

#endif  // _WIN32
