/*
 * Splits a program path at its last slash, which stays with the folder.
 */
#include "platform/program_location.h"

namespace platform {

ProgramLocation ProgramLocation::fromPath(const QString& programPath) {
  ProgramLocation location;
  location.path = programPath;
  // Without a slash this is -1, so dir comes out empty and fileName takes the whole path.
  const qsizetype slash = programPath.lastIndexOf(u'/');
  location.dir = programPath.left(slash + 1);
  location.fileName = programPath.mid(slash + 1);
  return location;
}

}  // namespace platform
