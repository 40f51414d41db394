#pragma once
// What the POSIX files of platform/ share about file descriptors.
#include <QString>
#include <cstddef>
#include <optional>

namespace platform {

// Writes all `count` bytes to `fd`, going on after an interrupted write.
// Nothing on success; the system's words for the cause otherwise.
std::optional<QString> writeAll(int fd, const char* data, std::size_t count);

}  // namespace platform
