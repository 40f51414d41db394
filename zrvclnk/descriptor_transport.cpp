/*
 * Reads and writes a non-blocking descriptor against a deadline. A derived class hands it over
 * through adopt(); writeAll() writes first and polls when no more is taken, readSome() polls first
 * and returns with the first bytes. Once lineFailure() has set cut_, later calls fail with LineCut
 * until adopt() brings another descriptor.
 */
#include "zrvclnk/descriptor_transport.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace zrvclnk {

void DescriptorTransport::adopt(int fd) {
  close();
  fd_ = fd;
  cut_ = false;
}

void DescriptorTransport::close() {
  if (fd_ < 0) return;
  // Runs while the descriptor is still open and fd() still returns it.
  beforeClose(fd_);
  ::close(fd_);
  fd_ = -1;
  cut_ = false;
}

LinkError DescriptorTransport::lineFailure(int error) {
  cut_ = true;
  return failureCode(error);
}

LinkError DescriptorTransport::writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) {
  if (fd_ < 0) return LinkError::NotOpen;
  if (cut_) return LinkError::LineCut;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = writeBytes(bytes.subspan(done));
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return lineFailure(errno);
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, deadline.remainingPollMs());
    if (ready < 0 && errno != EINTR) return LinkError::DeviceIo;
    // A poll that ends early or is interrupted goes round again with the time that is left.
    if (ready == 0 && deadline.expired()) return LinkError::Timeout;
    if ((p.revents & (POLLHUP | POLLERR)) != 0) return lineFailure(0);
  }
  return LinkError::None;
}

ReadResult DescriptorTransport::readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) {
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
    // Tested before the hang-up flags, so bytes that came before the other end hung up are still
    // delivered.
    if ((p.revents & POLLIN) != 0) {
      const ssize_t n = readBytes(buffer);
      if (n > 0) return {LinkError::None, static_cast<std::size_t>(n)};
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      return {lineFailure(n < 0 ? errno : 0), 0};
    }
    if ((p.revents & POLLNVAL) != 0) return {LinkError::NotOpen, 0};
    if ((p.revents & (POLLHUP | POLLERR)) != 0) return {lineFailure(0), 0};
  }
}

}  // namespace zrvclnk
