/*
 * Runs a loopback TCP server on its own thread, which accepts a connection, floods it until it
 * ends, and only then accepts the next. The owner's thread shares just the atomic counters and the
 * stop flag with it; the listener, port and pattern are settled before the thread starts.
 */
#include "tests/support/flooding_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace testsupport {
namespace {

// How often the serving thread looks whether it is to stop.
constexpr int kStopCheckMs = 20;

}  // namespace

FloodingServer::FloodingServer(QByteArray pattern) : pattern_(std::move(pattern)) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at 0, so the system picks a free one and getsockname() writes it back into
  // the address.
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 4) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) ::close(listener);
    return;
  }
  listener_ = listener;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

// The thread polls listener_ until it is joined, so the descriptor is closed last.
FloodingServer::~FloodingServer() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
}

QString FloodingServer::linkAddress() const { return QStringLiteral("tcp:127.0.0.1:%1").arg(port_); }

void FloodingServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kStopCheckMs) <= 0) continue;
    // Non-blocking, so a peer that stops reading cannot hold the thread inside send() and away
    // from the stop flag.
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) continue;
    ++connections_;
    flood(connection);
    ::close(connection);
  }
}

void FloodingServer::flood(int connection) {
  // Whole copies of the pattern, at least 4096 bytes: a 5-byte pattern gives 820 copies, 4100
  // bytes.
  QByteArray burst;
  while (burst.size() < 4096) burst += pattern_;
  std::array<char, 4096> incoming{};
  while (!stopping_) {
    pollfd line{connection, POLLIN | POLLOUT, 0};
    if (::poll(&line, 1, kStopCheckMs) <= 0) continue;
    if ((line.revents & POLLIN) != 0) {
      const ssize_t n = ::recv(connection, incoming.data(), incoming.size(), 0);
      if (n <= 0) return;  // the library closed the port
      received_ += static_cast<std::size_t>(n);
    }
    // A full send buffer (EAGAIN) only means trying again; MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE.
    if ((line.revents & POLLOUT) != 0 &&
        ::send(connection, burst.constData(), static_cast<std::size_t>(burst.size()), MSG_NOSIGNAL) < 0 &&
        errno != EAGAIN) {
      return;
    }
    if ((line.revents & (POLLHUP | POLLERR)) != 0) return;
  }
}

}  // namespace testsupport
