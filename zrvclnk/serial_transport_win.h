#pragma once
// A serial port through the Windows communications API. The handle blocks,
// and every read and write is bounded by time-outs (COMMTIMEOUTS) taken from
// the deadline, so no wait outlives it: a read returns at the first bytes or
// when the deadline passes, as the POSIX transport's poll does.
#include <QString>
#include <cstdint>
#include <string>

#include "zrvclnk/link_settings.h"
#include "zrvclnk/transport.h"

namespace zrvclnk {

class SerialTransport final : public Transport {
 public:
  explicit SerialTransport(const PortSettings& settings) : settings_(settings) {}
  ~SerialTransport() override { close(); }
  SerialTransport(const SerialTransport&) = delete;
  SerialTransport& operator=(const SerialTransport&) = delete;

  LinkError open(const Deadline& deadline) override;
  void close() override;
  LinkError writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) override;
  ReadResult readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) override;
  void flushInput() override;
  bool isConnected() const override { return handle_ != nullptr && !cut_; }

  // Modem control: DTR low hangs a modem up. False where the port has no
  // modem lines.
  bool setDtr(bool raised);

 private:
  struct Timeouts {
    std::uint32_t readMs = 0;  // 0: take what is there and return
    std::uint32_t writeMs = 0;
    friend bool operator==(const Timeouts&, const Timeouts&) = default;
  };
  bool setTimeouts(const Timeouts& timeouts);
  LinkError configure();
  LinkError lineFailure();

  PortSettings settings_;
  void* handle_ = nullptr;
  bool cut_ = false;
  bool timeoutsSet_ = false;
  Timeouts timeouts_;
};

// Whether `device` is a pseudo-terminal: never on Windows.
bool isPseudoTerminal(const QString& device);

// The group to name when a device refused the user; Windows has none.
std::string accessGroupOf(const QString& device);

}  // namespace zrvclnk
