/*
 * Keeps one descriptor on a file that grows in place and is renamed when complete. A read starts
 * with create(), or with openHeld(), then readAt() to check the old bytes and keepFirst() to set
 * where writing resumes. append() adds bytes at the descriptor's position, and placeAs() flushes,
 * closes and renames. Calls made without an open file return a fault.
 */
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/descriptor_posix.h"
#include "platform/file_copy.h"
#include "platform/partial_file.h"

namespace platform {

PartialFile::~PartialFile() { close(); }

Expected<Done> PartialFile::failure(FileFault fault, const QString& path) const {
  return fileProblem(fault, path, QString::fromLocal8Bit(std::strerror(errno)));
}

Expected<Done> PartialFile::create(const QString& path) {
  close();
  path_ = path;
  const QByteArray name = QFile::encodeName(path);
  // Whatever stood at the name goes first, and the file is created exclusively.
  if (::unlink(name.constData()) != 0 && errno != ENOENT) return failure(FileFault::CannotWrite, path);
  // O_EXCL makes this fail if something took the name again after the unlink. The descriptor is
  // write-only, so readAt() works only after openHeld().
  const int fd = ::open(name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return failure(FileFault::CannotCreate, path);
  handle_ = fd;
  return Done{};
}

Expected<uint64_t> PartialFile::openHeld(const QString& path) {
  close();
  path_ = path;
  // O_NONBLOCK keeps the open from waiting on a pipe or device before fstat can refuse it.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ELOOP) return fileProblem(FileFault::SymbolicLink, path);
    return fileProblem(FileFault::CannotRead, path, QString::fromLocal8Bit(std::strerror(errno)));
  }
  struct stat info {};
  // The checks use the descriptor, so they hold for the very file that is read and written later.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1 ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ::close(fd);
    return fileProblem(FileFault::NotRegular, path);
  }
  handle_ = fd;
  return static_cast<uint64_t>(info.st_size);
}

Expected<QByteArray> PartialFile::readAt(uint64_t offset, uint64_t count) {
  if (handle_ < 0) return fileProblem(FileFault::CannotRead, path_);
  QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
  qsizetype got = 0;
  while (got < bytes.size()) {
    // pread leaves the descriptor's position alone, so reading does not shift where append()
    // writes.
    const ssize_t n = ::pread(static_cast<int>(handle_), bytes.data() + got, static_cast<std::size_t>(bytes.size() - got),
                              static_cast<off_t>(offset + static_cast<uint64_t>(got)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fileProblem(FileFault::CannotRead, path_, QString::fromLocal8Bit(std::strerror(errno)));
    if (n == 0) break;
    got += n;
  }
  // For a 100-byte file, readAt(80, 50) returns 20 bytes.
  bytes.truncate(got);
  return bytes;
}

Expected<Done> PartialFile::keepFirst(uint64_t kept) {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, path_);
  // ftruncate does not move the position, hence the seek. After keepFirst(600) on 1000 held bytes
  // the next append lands at 600; without this call, appending after openHeld() would overwrite
  // from the start.
  if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(kept)) != 0 ||
      ::lseek(static_cast<int>(handle_), static_cast<off_t>(kept), SEEK_SET) < 0) {
    auto failed = failure(FileFault::CannotWrite, path_);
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
  // Flushed before the name changes, so that the target's name is not given to data still waiting
  // to reach the disk.
  if (::fsync(static_cast<int>(handle_)) != 0) return failure(FileFault::CannotWrite, path_);
  // path_ outlives close() and still names the file to move.
  close();
  const QByteArray from = QFile::encodeName(path_);
  const QByteArray to = QFile::encodeName(target);
  // Without replacing, a target that appeared meanwhile is kept: link()
  // fails where rename() would take its place.
  if (replacing == Replacing::Allowed) {
    if (outputBlocker(target) == FileFault::NotRegular) return fileProblem(FileFault::NotRegular, target);
    if (::rename(from.constData(), to.constData()) != 0) return failure(FileFault::CannotWrite, target);
    return Done{};
  }
  if (::link(from.constData(), to.constData()) != 0) {
    return errno == EEXIST ? fileProblem(FileFault::Exists, target) : failure(FileFault::CannotWrite, target);
  }
  ::unlink(from.constData());
  return Done{};
}

// Leaves the file on disk under its name, so a later openHeld() can go on with it.
void PartialFile::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace platform
