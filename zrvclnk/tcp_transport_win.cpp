#include "zrvclnk/tcp_transport.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <array>
#include <chrono>

#include "zrvclnk/host_lookup.h"

namespace zrvclnk {
namespace {

// What the input flush takes off a connection at most: a peer that never
// stops sending cannot hold a request in the flush. What it leaves is read
// as noise and can never pass for an answer.
constexpr std::size_t kLargestFlush = 64 * 1024;
constexpr Duration kLongestFlush{20};

// Winsock is started once for the life of the library, before its first use.
bool winsockStarted() {
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

enum class Ready { Yes, No, Failed };

// Waits until the socket can be read (or written) or has failed, at most until `deadline`.
Ready waitFor(SOCKET socket, bool writing, const Deadline& deadline) {
  fd_set wanted;
  fd_set failed;
  FD_ZERO(&wanted);
  FD_ZERO(&failed);
  FD_SET(socket, &wanted);
  FD_SET(socket, &failed);
  const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline.remaining()).count();
  timeval timeout{static_cast<long>(left / 1000000), static_cast<long>(left % 1000000)};
  const int ready = ::select(0, writing ? nullptr : &wanted, writing ? &wanted : nullptr, &failed, &timeout);
  if (ready < 0) return Ready::Failed;
  if (FD_ISSET(socket, &failed)) return Ready::Failed;
  return ready > 0 ? Ready::Yes : Ready::No;
}

LinkError connectError(int error) {
  return error == WSAECONNREFUSED ? LinkError::ConnectRefused : LinkError::ConnectTimeout;
}

}  // namespace

LinkError TcpTransport::open(const Deadline& deadline) {
  close();
  if (!winsockStarted()) return LinkError::DeviceIo;
  const HostAddresses found = lookUpHost(host_.toUtf8(), port_, deadline, pump_);
  if (found.error != LinkError::None) return found.error;
  LinkError error = LinkError::ConnectTimeout;
  for (const addrinfo* a = found.list.get(); a != nullptr; a = a->ai_next) {
    error = connectTo(a->ai_addr, static_cast<int>(a->ai_addrlen), a->ai_family, deadline);
    if (error == LinkError::None) return error;
  }
  return error;
}

LinkError TcpTransport::connectTo(const void* address, int addressLength, int family, const Deadline& deadline) {
  const SOCKET s = ::WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return LinkError::DeviceIo;
  const auto fail = [s](LinkError error) {
    ::closesocket(s);
    return error;
  };
  u_long nonBlocking = 1;
  // FIONBIO is an unsigned command code that the call takes as a long.
  if (::ioctlsocket(s, static_cast<long>(FIONBIO), &nonBlocking) != 0) return fail(LinkError::DeviceIo);
  if (::connect(s, static_cast<const sockaddr*>(address), addressLength) != 0) {
    if (::WSAGetLastError() != WSAEWOULDBLOCK) return fail(connectError(::WSAGetLastError()));
    // Connecting can take long: the host's window repaints meanwhile.
    Ready ready = Ready::No;
    while (ready == Ready::No) {
      if (deadline.expired()) return fail(LinkError::ConnectTimeout);
      ready = waitFor(s, true, pump_.active() ? deadline.slice(kPumpSlice) : deadline);
      if (ready == Ready::No) pump_.pump();
    }
    int socketError = 0;
    int length = sizeof socketError;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&socketError), &length);
    if (ready == Ready::Failed || socketError != 0) return fail(connectError(socketError));
  }
  // Frames are short and an exchange waits for each: no Nagle delay. Keep-alive
  // notices a device server that vanished while the line was idle.
  const BOOL on = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
  socket_ = s;
  connected_ = true;
  cut_ = false;
  return LinkError::None;
}

void TcpTransport::close() {
  if (!connected_) return;
  ::closesocket(static_cast<SOCKET>(socket_));
  connected_ = false;
  cut_ = false;
}

LinkError TcpTransport::writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) {
  if (!connected_) return LinkError::NotOpen;
  if (cut_) return LinkError::LineCut;
  const auto s = static_cast<SOCKET>(socket_);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int rest = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1U << 20U));
    const int n = ::send(s, reinterpret_cast<const char*>(bytes.data() + done), rest, 0);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (::WSAGetLastError() != WSAEWOULDBLOCK) {
      cut_ = true;
      return LinkError::LineCut;
    }
    const Ready ready = waitFor(s, true, deadline);
    if (ready == Ready::Failed) {
      cut_ = true;
      return LinkError::LineCut;
    }
    if (ready == Ready::No && deadline.expired()) return LinkError::Timeout;
  }
  return LinkError::None;
}

ReadResult TcpTransport::readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) {
  if (!connected_) return {LinkError::NotOpen, 0};
  if (cut_) return {LinkError::LineCut, 0};
  const auto s = static_cast<SOCKET>(socket_);
  const int room = static_cast<int>(std::min<std::size_t>(buffer.size(), 1U << 20U));
  for (;;) {
    const int n = ::recv(s, reinterpret_cast<char*>(buffer.data()), room, 0);
    if (n > 0) return {LinkError::None, static_cast<std::size_t>(n)};
    // 0: the server closed the connection; anything but "nothing yet": it reset it.
    if (n == 0 || ::WSAGetLastError() != WSAEWOULDBLOCK) {
      cut_ = true;
      return {LinkError::LineCut, 0};
    }
    const Ready ready = waitFor(s, false, deadline);
    if (ready == Ready::No) return {};
    // A failed socket shows itself in the next recv.
  }
}

void TcpTransport::flushInput() {
  if (!connected_) return;
  const Deadline until(steadyTime(), kLongestFlush);
  std::array<char, 512> scratch{};
  std::size_t dropped = 0;
  while (dropped < kLargestFlush && !until.expired()) {
    const int n = ::recv(static_cast<SOCKET>(socket_), scratch.data(), static_cast<int>(scratch.size()), 0);
    if (n <= 0) break;
    dropped += static_cast<std::size_t>(n);
  }
}

}  // namespace zrvclnk
