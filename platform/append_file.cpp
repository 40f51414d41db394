/*
 * Appends to a regular file through a POSIX descriptor. open drops any earlier file first, and
 * descriptor_ is -1 whenever none is held, which write and close test.
 */
#include "platform/append_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/descriptor_posix.h"

namespace platform {

AppendFile::~AppendFile() { close(); }

Expected<Done> AppendFile::open(const QString& path, Creation creation) {
  close();
  // Read access is needed to look at the last byte. O_NOFOLLOW turns a link at the end of the path
  // into ELOOP, and O_NONBLOCK keeps open from waiting on a special file before fstat rejects it.
  const int flags = O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK |
                    (creation == Creation::New ? O_EXCL : 0);
  const int fd = ::open(QFile::encodeName(path).constData(), flags, 0644);
  if (fd < 0) {
    if (errno == ELOOP) return fileProblem(FileFault::SymbolicLink, path);
    return fileProblem(FileFault::CannotWrite, path, QString::fromLocal8Bit(std::strerror(errno)));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fileProblem(FileFault::NotRegular, path);
  }
  // Stored before the mending below, because write works on descriptor_.
  descriptor_ = fd;
  // An empty file or a failed read leaves the line break here, so nothing is added.
  char last = '\n';
  if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
    if (auto mended = write("\n"); !mended) {
      close();
      return mended;
    }
  }
  return Done{};
}

Expected<Done> AppendFile::write(const QByteArray& bytes) {
  if (descriptor_ < 0) return fileProblem(FileFault::CannotWrite, QString());
  if (const auto reason = writeAll(descriptor_, bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
    return fileProblem(FileFault::CannotWrite, QString(), *reason);
  }
  return Done{};
}

void AppendFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace platform
