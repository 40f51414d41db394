// The whole-file writer on POSIX systems. On Linux the new file is made with
// O_TMPFILE, without a name, and linked into the folder once complete: a
// program killed at any moment leaves no file behind. Where the file system
// cannot do that, mkstemp gives a hidden name of its own, created exclusively.
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/output_file.h"
#include "platform/descriptor_posix.h"
#include "platform/file_copy.h"

namespace platform {
namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray hiddenNameBeside(const QString& target) {
  const QFileInfo info(target);
  return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName());
}

// A hidden name beside `target` that nobody holds, with six random letters.
QByteArray freshNameBeside(const QString& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device device;
  std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof kLetters) - 2);
  QByteArray name = hiddenNameBeside(target) + '.';
  for (int index = 0; index < 6; ++index) name += kLetters[letter(device)];
  return name;
}

// The descriptor's file under `name`, which must not exist.
bool linkDescriptor(int fd, const QByteArray& name) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return false;
  // No /proc: the descriptor itself, which needs the right to do so.
  return ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
}

}  // namespace

OutputFile::OutputFile(QString target, Replacing replacing)
    : target_(QFileInfo(target).absoluteFilePath()), replacing_(replacing) {}

OutputFile::~OutputFile() { discard(); }

Expected<Done> OutputFile::failure(FileFault fault, const QString& path) {
  return fileProblem(fault, path, systemError());
}

Expected<Done> OutputFile::open() {
  discard();
  const QFileInfo target(target_);
  // Nothing replaces a device, a named pipe or a socket (a link is replaced,
  // never written through).
  if (outputBlocker(target_) == FileFault::NotRegular) return fileProblem(FileFault::NotRegular, target_);
  if (replacing_ == Replacing::Refused && directoryEntryExists(target_)) {
    return fileProblem(FileFault::Exists, target_);
  }
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  // The mode is what a new file of the user's gets, as the umask allows.
  int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    QByteArray pattern = hiddenNameBeside(target_) + ".XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd, 0666 & ~mask);
      temporary_ = QFile::decodeName(pattern);
    }
  }
  if (fd < 0) return failure(FileFault::CannotCreate, target.absolutePath());
  handle_ = fd;
  written_ = 0;
  return Done{};
}

Expected<Done> OutputFile::write(const void* data, std::size_t count) {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, target_);
  if (const auto reason = writeAll(static_cast<int>(handle_), static_cast<const char*>(data), count)) {
    return fileProblem(FileFault::CannotWrite, target_, *reason);
  }
  written_ += count;
  return Done{};
}

// The complete file under the target's name: without replacing, a link,
// which fails where a target appeared meanwhile; with replacing, a rename
// over it, from a fresh hidden name when the file has none yet.
Expected<Done> OutputFile::place() {
  const auto fd = static_cast<int>(handle_);
  const QByteArray target = QFile::encodeName(target_);
  if (replacing_ == Replacing::Refused) {
    const bool linked = temporary_.isEmpty() ? linkDescriptor(fd, target)
                                             : ::link(QFile::encodeName(temporary_).constData(), target.constData()) == 0;
    if (!linked) return errno == EEXIST ? fileProblem(FileFault::Exists, target_) : failure(FileFault::CannotWrite, target_);
    if (!temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
    return Done{};
  }
  if (outputBlocker(target_) == FileFault::NotRegular) return fileProblem(FileFault::NotRegular, target_);
  if (temporary_.isEmpty()) {
    for (int attempt = 0; temporary_.isEmpty(); ++attempt) {
      const QByteArray name = freshNameBeside(target_);
      if (linkDescriptor(fd, name)) {
        temporary_ = QFile::decodeName(name);
      } else if (errno != EEXIST || attempt > 100) {
        return failure(FileFault::CannotWrite, target_);
      }
    }
  }
  if (::rename(QFile::encodeName(temporary_).constData(), target.constData()) != 0) {
    return failure(FileFault::CannotWrite, target_);
  }
  temporary_.clear();
  return Done{};
}

Expected<Done> OutputFile::commit() {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, target_);
  if (::fsync(static_cast<int>(handle_)) != 0) {
    auto failed = failure(FileFault::CannotWrite, target_);
    discard();
    return failed;
  }
  auto placed = place();
  discard();
  return placed;
}

void OutputFile::discard() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
  if (!temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
  temporary_.clear();
}

}  // namespace platform
