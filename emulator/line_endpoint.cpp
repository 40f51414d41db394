/*
 * Opens the descriptors a byte line can run over and hands each one back as a non-blocking,
 * close-on-exec UniqueFd that closes itself. Terminals are put in raw mode before they are
 * returned, so that bytes pass unchanged. Start-up calls turn a failure into an exception where it
 * happens, while acceptConnection reports one only by an invalid descriptor. SymbolicLink is
 * separate: it owns a name in the file system and works by path.
 */
#include "emulator/line_endpoint.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace ctlemu {
namespace {

std::system_error systemError(const std::string& what) { return {errno, std::generic_category(), what}; }

std::runtime_error pathError(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void makeRaw(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return;  // not a terminal: nothing to set
  cfmakeraw(&settings);
  // CLOCAL ignores the modem control lines, so a device without carrier can still be used, and
  // CREAD enables its receiver.
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  tcsetattr(fd, TCSANOW, &settings);
}

std::string symlinkTarget(const std::string& link) {
  char buffer[4096];
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

// A symbolic link to `target` beside `link` under a name nobody uses yet.
std::string siblingLink(const std::string& link, const std::string& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = link + ".ctlemu-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    if (symlink(target.c_str(), name.c_str()) == 0) return name;
    if (errno != EEXIST) throw pathError("cannot create a symbolic link beside", link);
  }
  throw std::runtime_error("cannot create a symbolic link beside " + link);
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check a self-move would close the descriptor and leave the object empty.
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() { reset(); }

void UniqueFd::reset() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

Pty openPty() {
  UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  // Programs can open the other side only after grantpt and unlockpt, so both come before the name
  // is given out.
  if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) {
    throw systemError("cannot create a pseudo-terminal");
  }
  char name[256];
  if (ptsname_r(master.get(), name, sizeof name) != 0) throw systemError("cannot name the pseudo-terminal");
  // Raw from the start, so the line discipline neither echoes nor edits
  // whatever a program sends before it sets the terminal up itself.
  makeRaw(master.get());
  return {std::move(master), name};
}

SymbolicLink::SymbolicLink(std::string link, std::string target) : link_(std::move(link)), target_(std::move(target)) {
  if (symlink(target_.c_str(), link_.c_str()) == 0) return;
  if (errno != EEXIST) throw pathError("cannot create the link", link_);

  // Something is there. Swap a fresh link in atomically, then look at what
  // came out: a symbolic link of ours goes, anything else is swapped back.
  const std::string fresh = siblingLink(link_, target_);
  // RENAME_EXCHANGE needs both names to exist and swaps them in one step, so `link` is never
  // missing in between. Afterwards `fresh` names whatever stood at `link`.
  if (renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) != 0) {
    // The message is built before unlink, which may change errno.
    const std::runtime_error failure = pathError("cannot replace", link_);
    unlink(fresh.c_str());
    throw failure;
  }
  struct stat old {};
  // lstat looks at the link itself; stat would follow it and judge the type and owner of its
  // target.
  if (lstat(fresh.c_str(), &old) == 0 && S_ISLNK(old.st_mode) && old.st_uid == geteuid()) {
    unlink(fresh.c_str());
    return;
  }
  renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
  unlink(fresh.c_str());
  throw std::runtime_error("refusing to replace " + link_ + ": it is not a symbolic link of this user");
}

SymbolicLink::~SymbolicLink() {
  if (symlinkTarget(link_) == target_) unlink(link_.c_str());
}

UniqueFd openDevice(const std::string& path, std::uint32_t baud) {
  // O_NONBLOCK also keeps open from waiting for a carrier on a serial line, and O_NOCTTY keeps the
  // device from becoming the controlling terminal.
  UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) throw pathError("cannot open the device", path);
  makeRaw(fd.get());
  // glibc's cfsetspeed takes the rate as a number and refuses rates the
  // device has no setting for; those stay as they were.
  termios settings{};
  if (baud != 0 && tcgetattr(fd.get(), &settings) == 0 && cfsetspeed(&settings, baud) == 0) {
    tcsetattr(fd.get(), TCSANOW, &settings);
  }
  // Drops bytes queued before the settings took effect, so that they are not read as part of the
  // session.
  tcflush(fd.get(), TCIOFLUSH);
  return fd;
}

TcpListener listenTcp(const std::string& hostPort) {
  // Split at the last colon because an IPv6 address has its own: [::1]:2000 gives host ::1, once
  // the brackets are off, and port 2000.
  const auto colon = hostPort.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == hostPort.size()) {
    throw std::runtime_error("--tcp-listen needs HOST:PORT, not " + hostPort);
  }
  std::string host = hostPort.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = hostPort.substr(colon + 1);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); status != 0) {
    throw std::runtime_error("cannot listen on " + hostPort + ": " + gai_strerror(status));
  }
  TcpListener listener;
  int lastError = 0;
  // Tries the addresses in order and stops at the first that can listen; a failed socket closes
  // itself at the end of its turn.
  for (addrinfo* a = found; a != nullptr && listener.socket.get() < 0; a = a->ai_next) {
    UniqueFd socketFd(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    const int yes = 1;
    if (socketFd.get() >= 0 && setsockopt(socketFd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
        bind(socketFd.get(), a->ai_addr, a->ai_addrlen) == 0 && listen(socketFd.get(), 4) == 0) {
      listener.socket = std::move(socketFd);
    } else {
      // Saved at once, because closing the socket may overwrite errno.
      lastError = errno;
    }
  }
  freeaddrinfo(found);
  if (listener.socket.get() < 0) {
    throw std::runtime_error("cannot listen on " + hostPort + ": " + std::strerror(lastError));
  }

  // Port 0 lets the system choose, so the address is read back from the socket to show the real
  // port.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(listener.socket.get(), reinterpret_cast<sockaddr*>(&bound), &length);
  char address[INET6_ADDRSTRLEN] = {};
  if (bound.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&bound);
    inet_ntop(AF_INET6, &v6->sin6_addr, address, sizeof address);
    listener.name = "[" + std::string(address) + "]:" + std::to_string(ntohs(v6->sin6_port));
  } else {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&bound);
    inet_ntop(AF_INET, &v4->sin_addr, address, sizeof address);
    listener.name = std::string(address) + ":" + std::to_string(ntohs(v4->sin_port));
  }
  return listener;
}

UniqueFd acceptConnection(int listener) {
  UniqueFd connection(accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (connection.get() >= 0) {
    // Without TCP_NODELAY, short writes could be held back while earlier ones await
    // acknowledgement, which would upset the timing.
    const int yes = 1;
    setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  }
  return connection;
}

}  // namespace ctlemu
