#pragma once
// ctltool for a user who is not root: the binary and both libraries it loads,
// copied into the user's folder, since the build tree may be out of that
// user's reach. The user's runs take LD_LIBRARY_PATH = that folder.
#include <QString>

#include "tests/support/unprivileged_user.h"

namespace ctltool {

// The copy of ctltool; empty when a file could not be copied.
inline QString PlaceCtltoolForUser(const testsupport::UnprivilegedUser& user) {
  const QString tool = user.place(QStringLiteral(CTLTOOL_PATH), QStringLiteral("ctltool"));
  const bool librariesPlaced =
      !user.place(QStringLiteral(ZRVCLNK_MODULE_PATH), QStringLiteral("zrvCLNK.so")).isEmpty() &&
      !user.place(QStringLiteral(ZARVEN_LIBRARY_PATH), QStringLiteral("libzarven.so")).isEmpty();
  return librariesPlaced ? tool : QString();
}

}  // namespace ctltool
