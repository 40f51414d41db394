#pragma once
// The device server's transport of this system: Windows has a file of its own.
#ifdef _WIN32
#include "zrvclnk/tcp_transport_win.h"
#else
#include <QString>

#include "zrvclnk/event_pump.h"
#include "zrvclnk/descriptor_transport.h"

namespace zrvclnk {

// A serial device server (ser2net and its kind): the controller's line is a
// TCP connection whose bytes pass to and from the serial port unchanged.
class TcpTransport final : public DescriptorTransport {
 public:
  TcpTransport(QString host, quint16 port, EventPump& pump) : host_(std::move(host)), port_(port), pump_(pump) {}

  LinkError open(const Deadline& deadline) override;
  void flushInput() override;

 private:
  ssize_t readBytes(std::span<std::uint8_t> buffer) override;
  ssize_t writeBytes(std::span<const std::uint8_t> bytes) override;
  // The server closed the connection or reset it.
  LinkError failureCode(int) const override { return LinkError::LineCut; }
  LinkError connectTo(const void* address, unsigned addressLength, int family, const Deadline& deadline);

  QString host_;
  quint16 port_;
  EventPump& pump_;
};

}  // namespace zrvclnk

#endif  // _WIN32
