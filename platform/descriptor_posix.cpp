/*
 * Repeats write(), which may take only part of the data, until the whole count is out or a call
 * fails.
 */
#include "platform/descriptor_posix.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

std::optional<QString> writeAll(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, data, count);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so EIO is reported.
    if (written <= 0) return QString::fromLocal8Bit(std::strerror(written < 0 ? errno : EIO));
    data += written;
    count -= static_cast<std::size_t>(written);
  }
  return std::nullopt;
}

}  // namespace platform
