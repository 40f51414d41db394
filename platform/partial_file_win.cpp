// The partial file on Windows: written through its own handle as bytes come,
// never through a link or junction, only a plain file of this user's with
// one name; placed under its target's name with MoveFileExW.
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

Expected<Done> PartialFile::open(const QString& path, uint64_t kept) {
  close();
  path_ = path;
  // Anew, whatever stood at the name goes first (a link itself, not what it
  // names), and the file is created exclusively.
  if (kept == 0 && !::DeleteFileW(nativePath(path).c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    return failure(FileFault::CannotWrite, path);
  }
  // Others may read what came so far, never write or remove it meanwhile.
  const HANDLE handle = windows::openNotFollowing(path, GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ,
                                                  kept == 0 ? CREATE_NEW : OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_CANT_ACCESS_FILE) return fileProblem(FileFault::SymbolicLink, path);
    return failure(kept == 0 ? FileFault::CannotCreate : FileFault::CannotWrite, path);
  }
  if (!windows::isPlainFile(handle, true) || !windows::ownedByCurrentUser(handle)) {
    ::CloseHandle(handle);
    return fileProblem(FileFault::NotRegular, path);
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle, &size) || static_cast<uint64_t>(size.QuadPart) < kept) {
    close();
    return fileProblem(FileFault::CannotRead, path);
  }
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(kept);
  if (!::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle)) {
    auto failed = failure(FileFault::CannotWrite, path);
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
