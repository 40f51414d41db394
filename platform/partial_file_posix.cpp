#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/descriptor_posix.h"
#include "platform/partial_file.h"

namespace platform {

PartialFile::~PartialFile() { close(); }

Expected<Done> PartialFile::failure(FileFault fault, const QString& path) const {
  return fileProblem(fault, path, QString::fromLocal8Bit(std::strerror(errno)));
}

Expected<Done> PartialFile::open(const QString& path, uint64_t kept) {
  close();
  path_ = path;
  const QByteArray name = QFile::encodeName(path);
  // Anew, whatever stood at the name goes first, and the file is created
  // exclusively; going on, only a file of this user's with no other name.
  if (kept == 0 && ::unlink(name.constData()) != 0 && errno != ENOENT) {
    return failure(FileFault::CannotWrite, path);
  }
  const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (kept == 0 ? O_CREAT | O_EXCL : 0);
  const int fd = ::open(name.constData(), flags, 0666);
  if (fd < 0) {
    if (errno == ELOOP) return fileProblem(FileFault::SymbolicLink, path);
    return failure(kept == 0 ? FileFault::CannotCreate : FileFault::CannotWrite, path);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1) {
    ::close(fd);
    return fileProblem(FileFault::NotRegular, path);
  }
  handle_ = fd;
  if (static_cast<uint64_t>(info.st_size) < kept) {
    close();
    return fileProblem(FileFault::CannotRead, path);
  }
  if (::ftruncate(fd, static_cast<off_t>(kept)) != 0 || ::lseek(fd, static_cast<off_t>(kept), SEEK_SET) < 0) {
    auto failed = failure(FileFault::CannotWrite, path);
    close();
    return failed;
  }
  return Done{};
}

Expected<Done> PartialFile::append(QByteArrayView bytes) {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, path_);
  if (const auto reason = writeAll(static_cast<int>(handle_), bytes.data(), static_cast<std::size_t>(bytes.size()))) {
    return fileProblem(FileFault::CannotWrite, path_, *reason);
  }
  return Done{};
}

Expected<Done> PartialFile::placeAs(const QString& target, Replacing replacing) {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, path_);
  if (::fsync(static_cast<int>(handle_)) != 0) return failure(FileFault::CannotWrite, path_);
  close();
  const QByteArray from = QFile::encodeName(path_);
  const QByteArray to = QFile::encodeName(target);
  // Without replacing, a target that appeared meanwhile is kept: link()
  // fails where rename() would take its place.
  if (replacing == Replacing::Allowed) {
    if (::rename(from.constData(), to.constData()) != 0) return failure(FileFault::CannotWrite, target);
    return Done{};
  }
  if (::link(from.constData(), to.constData()) != 0) {
    return errno == EEXIST ? fileProblem(FileFault::Exists, target) : failure(FileFault::CannotWrite, target);
  }
  ::unlink(from.constData());
  return Done{};
}

void PartialFile::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace platform
