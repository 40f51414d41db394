#include "platform/output_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

bool OutputFile::fail(const QString& what) {
  error_ = QStringLiteral("%1: %2").arg(what, systemError());
  return false;
}

bool OutputFile::open() {
  discard();
  const QFileInfo target(target_);
  if (!replace_ && target.exists()) {
    error_ = QStringLiteral("%1 exists").arg(target_);
    return false;
  }
  // mkstemp: a new name, created exclusively, readable by its owner only.
  QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()) + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return fail(QStringLiteral("cannot create a file in %1").arg(target.absolutePath()));
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // What a new file of the user's would get, as the umask allows.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  descriptor_ = fd;
  temporary_ = QFile::decodeName(pattern);
  written_ = 0;
  return true;
}

bool OutputFile::write(const void* data, std::size_t count) {
  if (descriptor_ < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = ::write(descriptor_, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return fail(QStringLiteral("cannot write %1").arg(target_));
    bytes += written;
    count -= static_cast<std::size_t>(written);
    written_ += static_cast<uint64_t>(written);
  }
  return true;
}

bool OutputFile::commit() {
  if (descriptor_ < 0) return false;
  if (::fsync(descriptor_) != 0) return fail(QStringLiteral("cannot write %1").arg(target_));
  ::close(descriptor_);
  descriptor_ = -1;
  const QByteArray from = QFile::encodeName(temporary_);
  const QByteArray to = QFile::encodeName(target_);
  // Without replacing, a target that appeared meanwhile is kept: link() fails
  // where rename() would take its place.
  const bool placed = replace_ ? ::rename(from.constData(), to.constData()) == 0
                               : ::link(from.constData(), to.constData()) == 0;
  if (!placed) {
    const bool existed = errno == EEXIST;
    fail(QStringLiteral("cannot write %1").arg(target_));
    if (existed) error_ = QStringLiteral("%1 exists").arg(target_);
    discard();
    return false;
  }
  if (!replace_) ::unlink(from.constData());
  temporary_.clear();
  return true;
}

bool OutputFile::keepAs(const QString& path) {
  if (descriptor_ < 0) return false;
  const bool flushed = ::fsync(descriptor_) == 0;
  ::close(descriptor_);
  descriptor_ = -1;
  if (!flushed || ::rename(QFile::encodeName(temporary_).constData(), QFile::encodeName(path).constData()) != 0) {
    fail(QStringLiteral("cannot write %1").arg(path));
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
  temporary_.clear();
}

}  // namespace platform
