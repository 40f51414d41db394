#include "platform/environment.h"

#include <QFile>
#include <cstdlib>
#include <cstring>

namespace platform {

std::optional<QString> readEnvironment(const char* name, std::size_t room) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  const std::size_t length = std::strlen(value);
  if (length == 0 || length >= room) return std::nullopt;
  return QFile::decodeName(value);
}

}  // namespace platform
