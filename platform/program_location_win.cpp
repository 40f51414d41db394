/*
 * Splits the path of the process's own module into folder and name; an empty path gives an empty
 * location.
 */
#include "platform/program_location.h"

#include "platform/native_file_win.h"

namespace platform {

ProgramLocation currentProgram() {
  const QString path = windows::modulePath(nullptr);
  if (path.isEmpty()) return {};
  return ProgramLocation::fromPath(path);
}

}  // namespace platform
