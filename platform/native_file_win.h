#pragma once
// Files opened through the Windows API and handed to the C runtime as a
// descriptor, so that what writes them reads the same on both platforms.
// A name is never followed through a symbolic link or a junction: the link
// itself is what opens, and it is refused.
#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <windows.h>

namespace platform::windows {

// The path as Windows takes it: backslashes, UTF-16.
std::wstring nativePath(const QString& path);

// Only the owner (this user) has any access to a file or folder made with
// these attributes; null when the system cannot make them.
class OwnerOnlySecurity {
 public:
  OwnerOnlySecurity();
  ~OwnerOnlySecurity();
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// CreateFileW that opens a link itself rather than what it names, and gives
// up (ERROR_CANT_ACCESS_FILE) when the name turns out to be a link.
HANDLE openNotFollowing(const QString& path, DWORD access, DWORD share, DWORD disposition,
                        SECURITY_ATTRIBUTES* security = nullptr, DWORD attributes = FILE_ATTRIBUTE_NORMAL);

// A plain file on a disk (not a folder, device, pipe or link) with one name.
bool isPlainFile(HANDLE handle, bool singleName);
// Whether the file's owner is the user running this program.
bool ownedByCurrentUser(HANDLE handle);

// A C runtime descriptor that owns `handle` from now on; -1 (and the handle
// closed) when none can be had.
int adoptHandle(HANDLE handle, int flags);

// The system's words for GetLastError() (or `error`).
QString lastErrorText();
QString errorText(DWORD error);

// Writes all `count` bytes to `handle`. Nothing on success; the system's
// words for the cause otherwise.
std::optional<QString> writeAll(HANDLE handle, const char* data, std::size_t count);

// Sets errno from GetLastError(), for callers that report errno.
void setErrnoFromLastError();

// The file a loaded module (nullptr: the program) was loaded from, with
// forward slashes; empty when the system cannot tell.
QString modulePath(HMODULE module);

// A name of six letters and digits that no one can guess.
QString randomNameTail();

}  // namespace platform::windows
