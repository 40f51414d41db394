#include "zrvclnk/tcp_transport.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>

#include "zrvclnk/host_lookup.h"

namespace zrvclnk {
namespace {

// What the input flush takes off a connection at most: a peer that never
// stops sending cannot hold a request in the flush. What it leaves is read
// as noise and can never pass for an answer.
constexpr std::size_t kLargestFlush = 64 * 1024;
constexpr Duration kLongestFlush{20};

LinkError connectError(int error) {
  switch (error) {
    case ECONNREFUSED: return LinkError::ConnectRefused;
    default: return LinkError::ConnectTimeout;
  }
}

}  // namespace

LinkError TcpTransport::open(const Deadline& deadline) {
  close();
  const HostAddresses found = lookUpHost(host_.toUtf8(), port_, deadline, pump_);
  if (found.error != LinkError::None) return found.error;
  LinkError error = LinkError::ConnectTimeout;
  for (const addrinfo* a = found.list.get(); a != nullptr; a = a->ai_next) {
    error = connectTo(a->ai_addr, a->ai_addrlen, a->ai_family, deadline);
    if (error == LinkError::None) return error;
  }
  return error;
}

LinkError TcpTransport::connectTo(const void* address, unsigned addressLength, int family, const Deadline& deadline) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return LinkError::DeviceIo;
  const auto fail = [fd](LinkError error) {
    ::close(fd);
    return error;
  };
  if (::connect(fd, static_cast<const sockaddr*>(address), addressLength) != 0) {
    if (errno != EINPROGRESS) return fail(connectError(errno));
    // Connecting can take long: the host's window repaints meanwhile.
    pollfd p{fd, POLLOUT, 0};
    int ready = 0;
    while (ready == 0 || (ready < 0 && errno == EINTR)) {
      if (deadline.expired()) return fail(LinkError::ConnectTimeout);
      ready = ::poll(&p, 1, (pump_.active() ? deadline.slice(kPumpSlice) : deadline).remainingPollMs());
      if (ready == 0) pump_.pump();
    }
    if (ready < 0) return fail(LinkError::ConnectTimeout);
    int socketError = 0;
    socklen_t length = sizeof socketError;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &socketError, &length);
    if (socketError != 0) return fail(connectError(socketError));
  }
  // Frames are short and an exchange waits for each: no Nagle delay. Keep-alive
  // notices a device server that vanished while the line was idle.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  adopt(fd);
  return LinkError::None;
}

ssize_t TcpTransport::readBytes(std::span<std::uint8_t> buffer) { return ::recv(fd(), buffer.data(), buffer.size(), 0); }

ssize_t TcpTransport::writeBytes(std::span<const std::uint8_t> bytes) {
  return ::send(fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void TcpTransport::flushInput() {
  if (fd() < 0) return;
  const Deadline until(steadyTime(), kLongestFlush);
  std::array<std::uint8_t, 512> scratch{};
  std::size_t dropped = 0;
  while (dropped < kLargestFlush && !until.expired()) {
    const ssize_t n = ::recv(fd(), scratch.data(), scratch.size(), MSG_DONTWAIT);
    if (n <= 0) break;
    dropped += static_cast<std::size_t>(n);
  }
}

}  // namespace zrvclnk
