/*
 * Opens a descriptor, judges it with fstat, and only then hands it to the QFile, which closes it
 * from then on. Both public functions share this path; the own flag adds the tests for links,
 * owner, second names and write permission.
 */
#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

FileOpening openChecked(const QString& name, QFile& file, bool own) {
  // O_NONBLOCK keeps a pipe without a writer from blocking the open; O_NOFOLLOW makes it fail when
  // the name itself is a symbolic link.
  const int descriptor =
      ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (own ? O_NOFOLLOW : 0));
  if (descriptor < 0) return FileOpening::CannotOpen;
  struct stat info {};
  FileOpening result = FileOpening::Opened;
  if (::fstat(descriptor, &info) != 0) {
    result = FileOpening::CannotOpen;
  } else if (S_ISDIR(info.st_mode)) {
    result = FileOpening::Folder;
  } else if (!S_ISREG(info.st_mode)) {
    result = FileOpening::NotRegular;
  } else if (own && (info.st_uid != ::geteuid() || info.st_nlink != 1 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
    // Mode 0644 passes; 0664 ends here because of its group write bit.
    result = FileOpening::NotRegular;
  } else if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    result = FileOpening::CannotOpen;
  }
  if (result != FileOpening::Opened) {
    // close() may overwrite errno, which the caller reads after CannotOpen.
    const int reason = errno;
    ::close(descriptor);
    errno = reason;
  }
  return result;
}

}  // namespace

FileOpening openRegularFile(const QString& name, QFile& file) { return openChecked(name, file, false); }

bool openOwnFile(const QString& name, QFile& file) { return openChecked(name, file, true) == FileOpening::Opened; }

}  // namespace platform
