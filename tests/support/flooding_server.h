#pragma once
// A serial device server that never stops sending, for the tests of a hostile
// peer: it listens on the loopback, takes one connection at a time and writes
// its pattern over and over for as long as the connection lasts, reading
// (and counting) what the link library sends.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstddef>
#include <thread>

namespace testsupport {

class FloodingServer {
 public:
  explicit FloodingServer(QByteArray pattern);
  ~FloodingServer();
  FloodingServer(const FloodingServer&) = delete;
  FloodingServer& operator=(const FloodingServer&) = delete;

  bool isListening() const { return listener_ >= 0; }
  // The link address of a port mapped to it: "tcp:127.0.0.1:PORT".
  QString linkAddress() const;
  // Bytes the link library sent: its request frames.
  std::size_t bytesReceived() const { return received_; }
  std::size_t connections() const { return connections_; }

 private:
  void serve();
  void flood(int connection);

  QByteArray pattern_;
  int listener_ = -1;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> received_{0};
  std::atomic<std::size_t> connections_{0};
  std::thread thread_;
};

// The header of the largest frame a controller can send (1071 bytes of
// payload), as a peer that floods sends it again and again.
inline const QByteArray kLargestFrameHeader = QByteArray::fromHex("A52F04D4");

}  // namespace testsupport
