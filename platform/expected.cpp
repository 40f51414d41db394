/*
 * Builds the English text of a file failure and stores the fault, the path and the system's reason
 * beside it.
 */
#include "platform/expected.h"

namespace platform {

Problem fileProblem(FileFault fault, const QString& path, const QString& reason) {
  QString text;
  switch (fault) {
    case FileFault::Exists: text = QStringLiteral("%1 exists").arg(path); break;
    case FileFault::CannotCreate: text = QStringLiteral("cannot create a file in %1").arg(path); break;
    case FileFault::CannotRead: text = QStringLiteral("cannot read %1").arg(path); break;
    case FileFault::CannotWrite: text = QStringLiteral("cannot write %1").arg(path); break;
    case FileFault::NotRegular: text = QStringLiteral("%1 is not a regular file of this user's alone").arg(path); break;
    case FileFault::SymbolicLink: text = QStringLiteral("%1 is a symbolic link").arg(path); break;
    // Other has no words of its own, so the text is the bare path.
    case FileFault::Other: text = path; break;
  }
  // CannotRead on a.ini with the reason "denied" reads "cannot read a.ini: denied"; with no reason
  // the colon is left out too.
  if (!reason.isEmpty()) text += QStringLiteral(": ") + reason;
  Problem problem(text, reason);
  problem.fault = fault;
  problem.path = path;
  return problem;
}

}  // namespace platform
