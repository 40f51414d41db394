#pragma once
// A file or folder this process cannot change while an Unwritable lives, also
// when the tests run as root (CI does), whom permission bits never stop: the
// file system's immutable flag then does it. works() is false where neither
// way is open (a file system without the flag); tests skip then.
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class Unwritable {
 public:
  explicit Unwritable(const QString& path) : path_(QFile::encodeName(path)) {
    if (::geteuid() != 0) {
      struct stat info {};
      if (::stat(path_.constData(), &info) != 0) return;
      mode_ = info.st_mode & 07777;
      works_ = ::chmod(path_.constData(), mode_ & ~mode_t{0222}) == 0;
      return;
    }
    works_ = setImmutable(true);
  }
  ~Unwritable() {
    if (!works_) return;
    if (::geteuid() != 0) {
      ::chmod(path_.constData(), mode_);
    } else {
      setImmutable(false);
    }
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  bool works() const { return works_; }

 private:
  bool setImmutable(bool on) const {
    const int descriptor = ::open(path_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return done;
  }

  QByteArray path_;
  mode_t mode_ = 0;
  bool works_ = false;
};

}  // namespace testsupport
