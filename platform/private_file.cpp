#include "platform/private_file.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

int createExclusively(const QByteArray& path) {
  return ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes what a run of this user left at `path` when it ended abruptly: a
// plain file of ours with one name that no running copy holds locked.
// Anything else stays as it is.
bool removeLeftOver(const QByteArray& path) {
  struct stat named {};
  // Looked at before it is opened: opening a device or a pipe may do something.
  if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
  const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat opened {};
  const bool leftOver = ::fstat(fd, &opened) == 0 && sameFile(named, opened) && S_ISREG(opened.st_mode) &&
                        opened.st_uid == ::geteuid() && opened.st_nlink == 1 &&
                        ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  const bool removed = leftOver && ::unlink(path.constData()) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

PrivateFile::~PrivateFile() { close(); }

bool PrivateFile::create(const QString& path) {
  close();
  const QByteArray native = QFile::encodeName(path);
  int fd = createExclusively(native);
  if (fd < 0 && errno == EEXIST && removeLeftOver(native)) fd = createExclusively(native);
  if (fd < 0) return false;
  // Where others may write to the folder, a second name may have come since.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    struct stat named {};
    if (::lstat(native.constData(), &named) == 0 && sameFile(named, info)) ::unlink(native.constData());
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  descriptor_ = fd;
  return true;
}

bool PrivateFile::append(const void* data, std::size_t count) {
  if (descriptor_ < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = ::write(descriptor_, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

void PrivateFile::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

PrivateFolder::~PrivateFolder() {
  // Only an empty folder goes: a file the user chose to keep stays in it.
  if (!path_.isEmpty()) ::rmdir(QFile::encodeName(path_).constData());
}

bool PrivateFolder::make(const QString& parent, const QString& prefix) {
  if (!path_.isEmpty()) return true;
  if (parent.isEmpty()) return false;
  QByteArray pattern = QFile::encodeName(parent + prefix + QStringLiteral("-XXXXXX"));
  // mkdtemp makes the folder owner only, under a name it picked and nobody had.
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  path_ = QFile::decodeName(pattern) + u'/';
  return true;
}

QString temporaryFolder() {
  // Any length: the caller decides what is too long to use.
  QString folder = qEnvironmentVariable("TMPDIR");
  if (folder.isEmpty()) folder = QStringLiteral("/tmp");
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

}  // namespace platform
