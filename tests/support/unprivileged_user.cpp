/*
 * Runs a program under a user id that permission checks apply to. The constructor settles which
 * user that is, or leaves a reason in unavailable_, so callers check unavailable() before relying
 * on the rest. Files are put within the user's reach by place and hand, and start then launches
 * the program, going through setpriv only when the tests run as root.
 */
#include "tests/support/unprivileged_user.h"

#include <QFile>
#include <QStandardPaths>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

UnprivilegedUser::UnprivilegedUser() : asRoot_(::geteuid() == 0) {
  if (!folder_.isValid()) {
    unavailable_ = QStringLiteral("no folder under /tmp for the unprivileged run");
    return;
  }
  if (!asRoot_) {
    uid_ = ::geteuid();
    gid_ = ::getegid();
    return;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    unavailable_ = QStringLiteral("no unprivileged user \"nobody\" to run as; root is never refused");
    return;
  }
  if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
    unavailable_ = QStringLiteral("no setpriv to drop root's privileges with");
    return;
  }
  uid_ = nobody->pw_uid;
  gid_ = nobody->pw_gid;
  const QByteArray path = QFile::encodeName(folder_.path());
  // QTemporaryDir makes a folder only its owner can enter; the new owner may write there, and 0755
  // lets others enter and read.
  if (::chown(path.constData(), uid_, gid_) != 0 || ::chmod(path.constData(), 0755) != 0) {
    unavailable_ = QStringLiteral("cannot hand %1 to nobody").arg(folder_.path());
  }
}

QString UnprivilegedUser::place(const QString& file, const QString& name) const {
  const QString copy = folder_.filePath(name);
  // QFile::copy refuses to overwrite, so a copy left under the same name must go first.
  QFile::remove(copy);
  if (!QFile::copy(file, copy)) return {};
  // Readable and runnable by the user, whoever owns the copy.
  QFile::setPermissions(copy, QFile::permissions(file) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
  return copy;
}

bool UnprivilegedUser::hand(const QString& path) const {
  // Without root nothing is changed and the answer is true.
  return !asRoot_ || ::chown(QFile::encodeName(path).constData(), uid_, gid_) == 0;
}

void UnprivilegedUser::start(QProcess& process, const QString& program, const QStringList& arguments) const {
  if (!asRoot_) {
    process.start(program, arguments);
    return;
  }
  // Changing the ids alone would keep root's supplementary groups, hence --clear-groups. The "--"
  // ends setpriv's own options, so the program's arguments reach it untouched.
  process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(uid_),
                                                       QStringLiteral("--regid=%1").arg(gid_),
                                                       QStringLiteral("--clear-groups"), QStringLiteral("--"), program} +
                                               arguments);
}

}  // namespace testsupport
