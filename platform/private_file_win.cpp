#include "platform/private_file.h"

#include <QDir>
#include <io.h>
#include <fcntl.h>

#include "platform/native_file_win.h"

namespace platform {
namespace {

using windows::nativePath;

HANDLE createExclusively(const QString& path, windows::OwnerOnlySecurity& security) {
  // Shared for reading and removing only, as a held file is elsewhere: the
  // program copies it to the user's file and removes it by name while it
  // holds it. Nobody can open it for writing, nor with a share mode that
  // refuses ours, which is what keeps a second running copy out (its
  // removeLeftOver asks for no sharing). CREATE_NEW never opens what stands
  // at the name, a link included.
  return windows::openNotFollowing(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                                   security.attributes(), FILE_ATTRIBUTE_TEMPORARY);
}

// Removes what a run of this user left at `path` when it ended abruptly: a
// plain file of ours with one name that no running copy holds open.
// Anything else stays as it is.
bool removeLeftOver(const QString& path) {
  const HANDLE handle = windows::openNotFollowing(path, DELETE | READ_CONTROL | FILE_READ_ATTRIBUTES, 0, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  const bool removed = windows::isPlainFile(handle, true) && windows::ownedByCurrentUser(handle) &&
                       ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  ::CloseHandle(handle);
  return removed;
}

}  // namespace

PrivateFile::~PrivateFile() { close(); }

bool PrivateFile::create(const QString& path) {
  close();
  windows::OwnerOnlySecurity security;
  HANDLE handle = createExclusively(path, security);
  if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS && removeLeftOver(path)) {
    handle = createExclusively(path, security);
  }
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (!windows::isPlainFile(handle, true)) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    ::CloseHandle(handle);
    return false;
  }
  descriptor_ = windows::adoptHandle(handle, _O_RDWR);
  return descriptor_ >= 0;
}

bool PrivateFile::append(const void* data, std::size_t count) {
  if (descriptor_ < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const unsigned portion = count > 0x40000000U ? 0x40000000U : static_cast<unsigned>(count);
    const int written = ::_write(descriptor_, bytes, portion);
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

void PrivateFile::close() {
  if (descriptor_ >= 0) ::_close(descriptor_);
  descriptor_ = -1;
}

PrivateFolder::~PrivateFolder() {
  // Only an empty folder goes: a file the user chose to keep stays in it.
  if (!path_.isEmpty()) ::RemoveDirectoryW(nativePath(path_).c_str());
}

bool PrivateFolder::make(const QString& parent, const QString& prefix) {
  if (!path_.isEmpty()) return true;
  if (parent.isEmpty()) return false;
  windows::OwnerOnlySecurity security;
  // A name nobody had, owner only, as mkdtemp makes it elsewhere.
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    const QString folder = parent + prefix + u'-' + windows::randomNameTail();
    if (::CreateDirectoryW(nativePath(folder).c_str(), security.attributes())) {
      path_ = folder + u'/';
      return true;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

QString temporaryFolder() {
  // Any length: the caller decides what is too long to use.
  std::wstring buffer(MAX_PATH + 1, L'\0');
  DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length > buffer.size()) {
    buffer.resize(length);
    length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  }
  if (length == 0 || length > buffer.size()) return {};
  QString folder = QDir::fromNativeSeparators(QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length)));
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

}  // namespace platform
