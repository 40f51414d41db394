#include "platform/append_file.h"

#include <fcntl.h>
#include <io.h>

#include "platform/native_file_win.h"

namespace platform {

AppendFile::~AppendFile() { close(); }

bool AppendFile::open(const QString& path, Creation creation) {
  close();
  // Append-only access: every write lands at the end, whoever else appends.
  const HANDLE handle = windows::openNotFollowing(path, FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  creation == Creation::New ? CREATE_NEW : OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    error_ = error == ERROR_CANT_ACCESS_FILE
                 ? QStringLiteral("%1 is a symbolic link").arg(path)
                 : QStringLiteral("cannot open %1: %2").arg(path, qt_error_string(static_cast<int>(error)));
    return false;
  }
  if (!windows::isPlainFile(handle, false)) {
    ::CloseHandle(handle);
    error_ = QStringLiteral("%1 is not a regular file").arg(path);
    return false;
  }
  LARGE_INTEGER size{};
  char last = '\n';
  if (::GetFileSizeEx(handle, &size) && size.QuadPart > 0) {
    OVERLAPPED at{};
    const auto lastOffset = static_cast<unsigned long long>(size.QuadPart - 1);
    at.Offset = static_cast<DWORD>(lastOffset & 0xffffffffU);
    at.OffsetHigh = static_cast<DWORD>(lastOffset >> 32U);
    DWORD read = 0;
    if (!::ReadFile(handle, &last, 1, &read, &at) || read != 1) last = '\n';
  }
  descriptor_ = windows::adoptHandle(handle, _O_WRONLY | _O_APPEND);
  if (descriptor_ < 0) {
    error_ = QStringLiteral("cannot open %1").arg(path);
    return false;
  }
  if (last != '\n' && !write("\n")) {
    close();
    return false;
  }
  return true;
}

bool AppendFile::write(const QByteArray& bytes) {
  if (descriptor_ < 0) return false;
  qsizetype done = 0;
  while (done < bytes.size()) {
    const int n = ::_write(descriptor_, bytes.constData() + done, static_cast<unsigned>(bytes.size() - done));
    if (n <= 0) {
      error_ = QStringLiteral("cannot write: %1").arg(qt_error_string(static_cast<int>(::GetLastError())));
      return false;
    }
    done += n;
  }
  return true;
}

void AppendFile::close() {
  if (descriptor_ >= 0) ::_close(descriptor_);
  descriptor_ = -1;
}

}  // namespace platform
