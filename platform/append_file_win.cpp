/*
 * Appends to a plain file through a Windows handle wrapped in a C runtime descriptor. open checks
 * the file and reads its last byte on the raw handle, then hands the handle over and ends a
 * cut-short line through write.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <io.h>

#include "platform/native_file_win.h"

namespace platform {

AppendFile::~AppendFile() { close(); }

Expected<Done> AppendFile::open(const QString& path, Creation creation) {
  close();
  // Append-only access: every write lands at the end, whoever else appends.
  const HANDLE handle = windows::openNotFollowing(path, FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  creation == Creation::New ? CREATE_NEW : OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_CANT_ACCESS_FILE) return fileProblem(FileFault::SymbolicLink, path);
    return fileProblem(FileFault::CannotWrite, path, windows::lastErrorText());
  }
  if (!windows::isPlainFile(handle, false)) {
    ::CloseHandle(handle);
    return fileProblem(FileFault::NotRegular, path);
  }
  LARGE_INTEGER size{};
  char last = '\n';
  if (::GetFileSizeEx(handle, &size) && size.QuadPart > 0) {
    // The structure carries the read position as two 32-bit halves. For a size of 4294967297 bytes
    // the last offset is 4294967296, giving Offset 0 and OffsetHigh 1.
    OVERLAPPED at{};
    const auto lastOffset = static_cast<unsigned long long>(size.QuadPart - 1);
    at.Offset = static_cast<DWORD>(lastOffset & 0xffffffffU);
    at.OffsetHigh = static_cast<DWORD>(lastOffset >> 32U);
    DWORD read = 0;
    // A failed or empty read counts as a finished line, so no line break is added on a guess.
    if (!::ReadFile(handle, &last, 1, &read, &at) || read != 1) last = '\n';
  }
  descriptor_ = windows::adoptHandle(handle, _O_WRONLY | _O_APPEND);
  if (descriptor_ < 0) return fileProblem(FileFault::CannotWrite, path);
  if (last != '\n') {
    if (auto mended = write("\n"); !mended) {
      close();
      return mended;
    }
  }
  return Done{};
}

Expected<Done> AppendFile::write(const QByteArray& bytes) {
  if (descriptor_ < 0) return fileProblem(FileFault::CannotWrite, QString());
  // Borrowed from the descriptor, which still owns it; it must not be closed here.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
  if (const auto reason = windows::writeAll(handle, bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
    return fileProblem(FileFault::CannotWrite, QString(), *reason);
  }
  return Done{};
}

void AppendFile::close() {
  // _close also closes the handle underneath, so no CloseHandle follows.
  if (descriptor_ >= 0) ::_close(descriptor_);
  descriptor_ = -1;
}

}  // namespace platform
