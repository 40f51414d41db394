#pragma once
// A serial device server (ser2net and its kind) over Winsock: the
// controller's line is a TCP connection whose bytes pass to and from the
// serial port unchanged. The socket never blocks; every wait is a select()
// bounded by the deadline.
#include <QString>
#include <cstdint>

#include "zrvclnk/event_pump.h"
#include "zrvclnk/transport.h"

namespace zrvclnk {

class TcpTransport final : public Transport {
 public:
  TcpTransport(QString host, quint16 port, EventPump& pump) : host_(std::move(host)), port_(port), pump_(pump) {}
  ~TcpTransport() override { close(); }
  TcpTransport(const TcpTransport&) = delete;
  TcpTransport& operator=(const TcpTransport&) = delete;

  LinkError open(const Deadline& deadline) override;
  void close() override;
  LinkError writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) override;
  ReadResult readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) override;
  void flushInput() override;
  bool isConnected() const override { return connected_ && !cut_; }

 private:
  LinkError connectTo(const void* address, int addressLength, int family, const Deadline& deadline);

  QString host_;
  quint16 port_;
  EventPump& pump_;
  std::uintptr_t socket_ = 0;
  bool connected_ = false;
  bool cut_ = false;
};

}  // namespace zrvclnk
