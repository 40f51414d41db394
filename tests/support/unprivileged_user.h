#pragma once
// Programs run as a user who is not root, as users are. Root opens every
// device and every file, so when the tests run as root (CI does) the checks
// of what a user meets run their program as nobody, through setpriv. The
// program and what it loads are copied first into a folder under /tmp that
// nobody owns: the build tree may sit in a folder only root can enter.
// A test that does not run as root runs its program as it is.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

namespace testsupport {

class UnprivilegedUser {
 public:
  UnprivilegedUser();

  // Empty when programs can run unprivileged here; else why not, for a skip.
  const QString& unavailable() const { return unavailable_; }
  bool dropsPrivileges() const { return asRoot_; }
  // The folder the user owns and may write, without a trailing separator.
  QString folder() const { return folder_.path(); }
  // A copy of `file`, as `name` in the folder; its path.
  QString place(const QString& file, const QString& name) const;
  // Hands a device or file to the user, so that the user may open it.
  bool hand(const QString& path) const;
  // Starts `program` as the user, with the process's environment.
  void start(QProcess& process, const QString& program, const QStringList& arguments) const;

 private:
  QTemporaryDir folder_{QStringLiteral("/tmp/ctl-unprivileged-XXXXXX")};
  bool asRoot_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  QString unavailable_;
};

}  // namespace testsupport
