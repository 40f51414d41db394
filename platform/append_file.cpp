#include "platform/append_file.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

AppendFile::~AppendFile() { close(); }

bool AppendFile::open(const QString& path, Creation creation) {
  close();
  const int flags = O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK |
                    (creation == Creation::New ? O_EXCL : 0);
  const int fd = ::open(QFile::encodeName(path).constData(), flags, 0644);
  if (fd < 0) {
    error_ = errno == ELOOP ? QStringLiteral("%1 is a symbolic link").arg(path)
                            : QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error_ = QStringLiteral("%1 is not a regular file").arg(path);
    return false;
  }
  descriptor_ = fd;
  char last = '\n';
  if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n' && !write("\n")) {
    close();
    return false;
  }
  return true;
}

bool AppendFile::write(const QByteArray& bytes) {
  if (descriptor_ < 0) return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(descriptor_, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = QStringLiteral("cannot write: %1").arg(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO)));
      return false;
    }
    done += n;
  }
  return true;
}

void AppendFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace platform
