#pragma once
// The devices ctlemu listens on: a pseudo-terminal behind a symbolic link, a
// serial device, a TCP listening socket. Start-up failures throw
// std::runtime_error with a message for the user.
#include <cstdint>
#include <string>
#include <utility>

namespace ctlemu {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  void reset();

 private:
  int fd_ = -1;
};

struct Pty {
  UniqueFd master;     // ctlemu's side, non-blocking, raw
  std::string device;  // the side programs open
};

// A new pseudo-terminal in raw mode.
Pty openPty();

// Makes `link` a symbolic link to `target` for the life of the object.
// Nothing but a symbolic link of the same user is ever replaced, and the
// replacement is atomic; at the end the link is removed if it still points to
// `target`.
class SymbolicLink {
 public:
  SymbolicLink(std::string link, std::string target);
  SymbolicLink(const SymbolicLink&) = delete;
  SymbolicLink& operator=(const SymbolicLink&) = delete;
  ~SymbolicLink();

 private:
  std::string link_;
  std::string target_;
};

// An existing serial device, raw, non-blocking; its speed set when baud is a
// standard rate.
UniqueFd openDevice(const std::string& path, std::uint32_t baud);

struct TcpListener {
  UniqueFd socket;
  std::string name;  // HOST:PORT actually bound, the port filled in
};

TcpListener listenTcp(const std::string& hostPort);
// A waiting connection, non-blocking, without send delay; an invalid fd if none.
UniqueFd acceptConnection(int listener);

}  // namespace ctlemu
