/*
 * Plays the far end of an emulator line: opens a terminal, a TCP connection or a given descriptor,
 * writes to it and collects what comes back. The receiving calls go through readUntil, which puts
 * the bytes it reads both into text_ and into the frame decoder, whose callback fills frames_. A
 * call therefore returns at once when what it wants has been read before. The object owns its
 * descriptor, and a failed open leaves isOpen() false.
 */
#include "emulator/tests/line_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace ctlemu_test {

LineClient LineClient::openDevice(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    termios settings{};
    tcgetattr(fd, &settings);
    // Without raw mode the terminal would echo, translate line ends and act on control bytes
    // inside binary frames.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &settings);
    tcflush(fd, TCIOFLUSH);
  }
  return LineClient(fd);
}

LineClient LineClient::connectTcp(const std::string& hostPort) {
  // The last colon splits off the port, so ::1:5000 gives ::1 and 5000.
  const auto colon = hostPort.rfind(':');
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int fd = -1;
  if (getaddrinfo(hostPort.substr(0, colon).c_str(), hostPort.substr(colon + 1).c_str(), &hints, &found) == 0) {
    fd = socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
    freeaddrinfo(found);
  }
  // Set only now, so that connect above waits for its result.
  if (fd >= 0) fcntl(fd, F_SETFL, O_NONBLOCK);
  return LineClient(fd);
}

LineClient LineClient::adopt(int fd) {
  fcntl(fd, F_SETFL, O_NONBLOCK);
  return LineClient(fd);
}

LineClient::LineClient(int fd)
    : fd_(fd), decoder_([this](std::span<const std::uint8_t> p) { frames_.emplace_back(p.begin(), p.end()); }) {}

// The decoder is made anew, since the old one's callback points at the other object; a
// half-received frame and the drop counts stay behind. The other's descriptor becomes -1 so that
// only one of the two closes it.
LineClient::LineClient(LineClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      frames_(std::move(other.frames_)),
      text_(std::move(other.text_)),
      hungUp_(other.hungUp_),
      decoder_([this](std::span<const std::uint8_t> p) { frames_.emplace_back(p.begin(), p.end()); }) {}

LineClient::~LineClient() {
  if (fd_ >= 0) close(fd_);
}

void LineClient::send(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = write(fd_, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EAGAIN) {
      // The output buffer is full: wait up to a second for room, then try the rest again.
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 1000);
    } else {
      throw std::runtime_error("the line refused a write");
    }
  }
}

void LineClient::send(std::string_view text) {
  send(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void LineClient::sendFrame(std::span<const std::uint8_t> payload) { send(wire::encodeFrame(payload)); }

template <typename Done>
void LineClient::readUntil(milliseconds deadline, Done done) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || hungUp_) return;
    pollfd p{fd_, POLLIN, 0};
    // Zero is a timeout and a negative result may be an interrupted call; either way the loop
    // looks at the clock again.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    std::uint8_t buffer[4096];
    const ssize_t count = read(fd_, buffer, sizeof buffer);
    if (count > 0) {
      const std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(count));
      text_.append(reinterpret_cast<const char*>(buffer), bytes.size());
      decoder_.feed(bytes);
    } else if (count == 0 || errno != EAGAIN) {
      // End of file, or an error such as the EIO a pty master gives once its other end is closed.
      hungUp_ = true;
    }
  }
}

std::optional<Bytes> LineClient::receiveFrame(milliseconds deadline) {
  readUntil(deadline, [&] { return !frames_.empty(); });
  if (frames_.empty()) return std::nullopt;
  Bytes frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

// Returns the oldest queued frame, so earlier answers must have been taken before the call.
std::optional<Bytes> LineClient::exchange(std::span<const std::uint8_t> payload, milliseconds deadline) {
  sendFrame(payload);
  return receiveFrame(deadline);
}

// The bytes of frames land in text_ too. Success empties it, along with whatever followed the
// expected part; failure leaves it for the next call.
std::optional<std::string> LineClient::receiveText(std::string_view expected, milliseconds deadline) {
  readUntil(deadline, [&] { return text_.find(expected) != std::string::npos; });
  if (text_.find(expected) == std::string::npos) return std::nullopt;
  return std::exchange(text_, {});
}

bool LineClient::waitForHangUp(milliseconds deadline) {
  readUntil(deadline, [&] { return hungUp_; });
  return hungUp_;
}

}  // namespace ctlemu_test
