#pragma once
#include <QString>

#include "zrvclnk/link_settings.h"
#include "zrvclnk/transport.h"

namespace zrvclnk {

// A serial device (or a pseudo-terminal) through termios, in raw mode and
// held exclusively while open.
class SerialTransport final : public Transport {
 public:
  explicit SerialTransport(const LinkSettings& settings) : settings_(settings) {}
  ~SerialTransport() override { close(); }
  SerialTransport(const SerialTransport&) = delete;
  SerialTransport& operator=(const SerialTransport&) = delete;

  LinkError open(const Deadline& deadline) override;
  void close() override;
  LinkError writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) override;
  ReadResult readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) override;
  void flushInput() override;
  bool isConnected() const override { return fd_ >= 0 && !cut_; }

  // Modem control: DTR low hangs a modem up. False where the device has no
  // modem lines (a pseudo-terminal).
  bool setDtr(bool raised);

 private:
  LinkError configure();
  LinkError lineFailure(int error);

  LinkSettings settings_;
  int fd_ = -1;
  bool cut_ = false;
  bool pseudoTerminal_ = false;
};

// The library's code for an errno met while opening a device.
LinkError openError(int error);

}  // namespace zrvclnk
