/*
 * Finds the running program by reading the kernel's link to its executable; a failed read gives an
 * empty location.
 */
#include "platform/program_location.h"

#include <QFile>
#include <array>
#include <unistd.h>

namespace platform {

ProgramLocation currentProgram() {
  std::array<char, 4096> buffer{};
  // readlink writes no terminator, so the length it returns bounds the name.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return ProgramLocation::fromPath(QFile::decodeName(QByteArray(buffer.data(), length)));
}

}  // namespace platform
