// The partial file on Windows: written through its own handle as bytes come,
// never through a link or junction, only a plain file of this user's with
// one name; placed under its target's name with MoveFileExW.
#include <algorithm>

#include "platform/native_file_win.h"
#include "platform/partial_file.h"

namespace platform {
namespace {

using windows::nativePath;

HANDLE handleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

PartialFile::~PartialFile() { close(); }

Expected<Done> PartialFile::failure(FileFault fault, const QString& path) const {
  return fileProblem(fault, path, windows::lastErrorText());
}

Expected<Done> PartialFile::create(const QString& path) {
  close();
  path_ = path;
  // Whatever stood at the name goes first (a link itself, not what it
  // names), and the file is created exclusively.
  if (!::DeleteFileW(nativePath(path).c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return failure(FileFault::CannotWrite, path);
  }
  // Others may read what came so far, never write or remove it meanwhile.
  const HANDLE handle = windows::openNotFollowing(path, GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, CREATE_NEW);
  if (handle == INVALID_HANDLE_VALUE) return failure(FileFault::CannotCreate, path);
  handle_ = reinterpret_cast<intptr_t>(handle);
  return Done{};
}

Expected<uint64_t> PartialFile::openHeld(const QString& path) {
  close();
  path_ = path;
  const HANDLE handle =
      windows::openNotFollowing(path, GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_CANT_ACCESS_FILE) return fileProblem(FileFault::SymbolicLink, path);
    return fileProblem(FileFault::CannotRead, path, windows::lastErrorText());
  }
  // The owner stands for "no one else may write": a file another user
  // planted is theirs.
  LARGE_INTEGER size{};
  if (!windows::isPlainFile(handle, true) || !windows::ownedByCurrentUser(handle) || !::GetFileSizeEx(handle, &size)) {
    ::CloseHandle(handle);
    return fileProblem(FileFault::NotRegular, path);
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  return static_cast<uint64_t>(size.QuadPart);
}

Expected<QByteArray> PartialFile::readAt(uint64_t offset, uint64_t count) {
  if (handle_ < 0) return fileProblem(FileFault::CannotRead, path_);
  QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
  qsizetype got = 0;
  while (got < bytes.size()) {
    OVERLAPPED at{};
    const uint64_t position = offset + static_cast<uint64_t>(got);
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const DWORD asked = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - got, 1 << 20));
    DWORD read = 0;
    if (!::ReadFile(handleOf(handle_), bytes.data() + got, asked, &read, &at)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return fileProblem(FileFault::CannotRead, path_, windows::lastErrorText());
    }
    if (read == 0) break;
    got += read;
  }
  bytes.truncate(got);
  return bytes;
}

Expected<Done> PartialFile::keepFirst(uint64_t kept) {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, path_);
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(kept);
  if (!::SetFilePointerEx(handleOf(handle_), at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handleOf(handle_))) {
    auto failed = failure(FileFault::CannotWrite, path_);
    close();
    return failed;
  }
  return Done{};
}

Expected<Done> PartialFile::append(QByteArrayView bytes) {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, path_);
  if (const auto reason =
          windows::writeAll(handleOf(handle_), bytes.data(), static_cast<std::size_t>(bytes.size()))) {
    return fileProblem(FileFault::CannotWrite, path_, *reason);
  }
  return Done{};
}

Expected<Done> PartialFile::placeAs(const QString& target, Replacing replacing) {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, path_);
  if (!::FlushFileBuffers(handleOf(handle_))) return failure(FileFault::CannotWrite, path_);
  close();
  // Without replacing, a target that appeared meanwhile is kept.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacing == Replacing::Allowed ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!::MoveFileExW(nativePath(path_).c_str(), nativePath(target).c_str(), flags)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return fileProblem(FileFault::Exists, target);
    return fileProblem(FileFault::CannotWrite, target, windows::errorText(error));
  }
  return Done{};
}

void PartialFile::close() {
  if (handle_ >= 0) ::CloseHandle(handleOf(handle_));
  handle_ = -1;
}

}  // namespace platform
