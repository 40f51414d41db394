#include "platform/environment.h"

#include <QtGlobal>

namespace platform {

std::optional<QString> readEnvironment(const char* name, std::size_t room) {
  // Qt reads the wide environment on Windows, so any name survives.
  const QString value = qEnvironmentVariable(name);
  if (value.isEmpty() || static_cast<std::size_t>(value.size()) >= room) return std::nullopt;
  return value;
}

}  // namespace platform
