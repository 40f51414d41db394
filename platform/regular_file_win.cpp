#include "platform/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>

#include "platform/native_file_win.h"

namespace platform {

FileOpening openRegularFile(const QString& name, QFile& file) {
  // Backup semantics let a folder open too, so that it is told apart. Others
  // may go on writing and even rename the file: it is only read.
  const HANDLE handle =
      ::CreateFileW(windows::nativePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    windows::setErrnoFromLastError();
    return FileOpening::CannotOpen;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FileOpening result = FileOpening::Opened;
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    result = FileOpening::NotRegular;
  } else if (!::GetFileInformationByHandle(handle, &info)) {
    windows::setErrnoFromLastError();
    result = FileOpening::CannotOpen;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    result = FileOpening::Folder;
  }
  if (result != FileOpening::Opened) {
    const int reason = errno;
    ::CloseHandle(handle);
    errno = reason;
    return result;
  }
  const int descriptor = windows::adoptHandle(handle, _O_RDONLY);
  if (descriptor < 0 ||
      !file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    if (descriptor >= 0) ::_close(descriptor);
    errno = EIO;
    return FileOpening::CannotOpen;
  }
  return FileOpening::Opened;
}

bool openOwnFile(const QString& name, QFile& file) {
  // Who else may write it is the folder's and the file's access lists'
  // business here; the owner and the one name are what is checked.
  const HANDLE handle = windows::openNotFollowing(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (!windows::isPlainFile(handle, true) || !windows::ownedByCurrentUser(handle)) {
    ::CloseHandle(handle);
    return false;
  }
  const int descriptor = windows::adoptHandle(handle, _O_RDONLY);
  if (descriptor < 0) return false;
  if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::_close(descriptor);
    return false;
  }
  return true;
}

}  // namespace platform
