#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileOpening openRegularFile(const QString& name, QFile& file) {
  const int descriptor = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return FileOpening::CannotOpen;
  struct stat info {};
  FileOpening result = FileOpening::Opened;
  if (::fstat(descriptor, &info) != 0) {
    result = FileOpening::CannotOpen;
  } else if (S_ISDIR(info.st_mode)) {
    result = FileOpening::Folder;
  } else if (!S_ISREG(info.st_mode)) {
    result = FileOpening::NotRegular;
  } else if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    result = FileOpening::CannotOpen;
  }
  if (result != FileOpening::Opened) {
    const int reason = errno;
    ::close(descriptor);
    errno = reason;
  }
  return result;
}

}  // namespace platform
