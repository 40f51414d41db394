#pragma once
// A Hayes modem between the library and the line: open initialises the modem,
// dials and waits for CONNECT; close hangs up. In between the modem is in data
// mode and bytes pass unchanged.
#include <memory>
#include <string>

#include "zrvclnk/event_pump.h"
#include "zrvclnk/link_settings.h"
#include "zrvclnk/transport.h"

namespace zrvclnk {

class SerialTransport;

class ModemTransport final : public Transport {
 public:
  // `dtrLine` is `line` when it is a serial device (its DTR can hang up), else null.
  // `dialString` has passed dialString().
  ModemTransport(std::unique_ptr<Transport> line, SerialTransport* dtrLine, const PortSettings& settings,
                 std::string dialString, EventPump& pump);
  ~ModemTransport() override;
  ModemTransport(const ModemTransport&) = delete;
  ModemTransport& operator=(const ModemTransport&) = delete;

  LinkError open(const Deadline& deadline) override;
  void close() override;
  LinkError writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) override;
  ReadResult readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) override;
  void flushInput() override { line_->flushInput(); }
  bool isConnected() const override { return connected_ && !carrierLost_ && line_->isConnected(); }

 private:
  enum class Reply { None, Ok, Connect, Busy, NoCarrier, NoDialtone, NoAnswer, Error, LineFailed };

  LinkError command(const std::string& text, Reply expected, Duration wait);
  // The modem's next result line before the deadline.
  Reply waitForReply(const Deadline& deadline);
  void quietFor(Duration time);
  void hangUp();
  void watchForCarrierLoss(std::span<const std::uint8_t> bytes);

  std::unique_ptr<Transport> line_;
  SerialTransport* dtrLine_;
  PortSettings settings_;
  std::string dial_;
  EventPump& pump_;
  const TimeSource* time_ = &steadyTime();  // the clock of the last open's deadline
  std::string replyText_;   // text received since the last complete line
  std::string dataTail_;    // the last bytes of data mode, to spot NO CARRIER
  bool connected_ = false;
  bool carrierLost_ = false;
};

}  // namespace zrvclnk
