#include "zrvclnk/tcp_transport.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace zrvclnk {
namespace {

struct AddressListDeleter {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

LinkError connectError(int error) {
  switch (error) {
    case ECONNREFUSED: return LinkError::ConnectRefused;
    default: return LinkError::ConnectTimeout;
  }
}

}  // namespace

LinkError TcpTransport::open(const Deadline& deadline) {
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const QByteArray host = host_.toUtf8();
  const QByteArray service = QByteArray::number(port_);
  if (::getaddrinfo(host.constData(), service.constData(), &hints, &found) != 0 || found == nullptr) {
    return LinkError::HostNotFound;
  }
  const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
  LinkError error = LinkError::ConnectTimeout;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    error = connectTo(a->ai_addr, a->ai_addrlen, a->ai_family, deadline);
    if (error == LinkError::None) return error;
  }
  return error;
}

LinkError TcpTransport::connectTo(const void* address, unsigned addressLength, int family, const Deadline& deadline) {
  fd_ = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return LinkError::DeviceIo;
  const auto fail = [this](LinkError error) {
    ::close(fd_);
    fd_ = -1;
    return error;
  };
  if (::connect(fd_, static_cast<const sockaddr*>(address), addressLength) != 0) {
    if (errno != EINPROGRESS) return fail(connectError(errno));
    // Connecting can take long: the host's window repaints meanwhile.
    pollfd p{fd_, POLLOUT, 0};
    int ready = 0;
    while (ready == 0 || (ready < 0 && errno == EINTR)) {
      if (deadline.expired()) return fail(LinkError::ConnectTimeout);
      ready = ::poll(&p, 1, (pump_.active() ? deadline.slice(kPumpSlice) : deadline).remainingPollMs());
      if (ready == 0) pump_.pump();
    }
    if (ready < 0) return fail(LinkError::ConnectTimeout);
    int socketError = 0;
    socklen_t length = sizeof socketError;
    ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &socketError, &length);
    if (socketError != 0) return fail(connectError(socketError));
  }
  // Frames are short and an exchange waits for each: no Nagle delay. Keep-alive
  // notices a device server that vanished while the line was idle.
  const int on = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  cut_ = false;
  return LinkError::None;
}

void TcpTransport::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  cut_ = false;
}

LinkError TcpTransport::writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) {
  if (fd_ < 0) return LinkError::NotOpen;
  if (cut_) return LinkError::LineCut;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      cut_ = true;
      return LinkError::LineCut;
    }
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, deadline.remainingPollMs()) == 0 && deadline.expired()) return LinkError::Timeout;
  }
  return LinkError::None;
}

ReadResult TcpTransport::readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) {
  if (fd_ < 0) return {LinkError::NotOpen, 0};
  if (cut_) return {LinkError::LineCut, 0};
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, deadline.remainingPollMs());
    if (ready < 0) {
      if (errno == EINTR) continue;
      return {LinkError::DeviceIo, 0};
    }
    if (ready == 0) return {};
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n > 0) return {LinkError::None, static_cast<std::size_t>(n)};
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    cut_ = true;  // the server closed the connection or reset it
    return {LinkError::LineCut, 0};
  }
}

void TcpTransport::flushInput() {
  if (fd_ < 0) return;
  std::uint8_t scratch[512];
  while (::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
  }
}

}  // namespace zrvclnk
