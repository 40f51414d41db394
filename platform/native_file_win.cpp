/*
 * Thin helpers over the Win32 file API, shared by the code that creates, checks and writes files.
 * openNotFollowing() yields a handle, isPlainFile() and ownedByCurrentUser() examine what that
 * handle holds rather than its name, and writeAll() fills it or adoptHandle() passes it to the C
 * runtime. Failures travel through GetLastError(), so lastErrorText() and setErrnoFromLastError()
 * must run before another API call changes that value.
 */
#include "platform/native_file_win.h"

#include <QDir>
#include <QRandomGenerator>
#include <aclapi.h>
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <sddl.h>

namespace platform::windows {
namespace {

// The SID of the user this program runs as, in its string form.
std::wstring currentUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  // The first query fails on purpose and only reports how many bytes the second one needs.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[size > 0 ? size : 1]);
  std::wstring text;
  if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
    LPWSTR sid = nullptr;
    if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid)) {
      text = sid;
      ::LocalFree(sid);
    }
  }
  ::CloseHandle(token);
  return text;
}

}  // namespace

std::wstring nativePath(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

OwnerOnlySecurity::OwnerOnlySecurity() {
  const std::wstring sid = currentUserSid();
  if (sid.empty()) return;
  // Protected (nothing inherited from the folder), full access for this user alone.
  const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")";
  // The system allocates the descriptor, which the destructor frees. On failure descriptor_ stays
  // null, and attributes() then returns null instead of a half-filled structure.
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) {
    descriptor_ = nullptr;
    return;
  }
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = descriptor_;
  attributes_.bInheritHandle = FALSE;
}

OwnerOnlySecurity::~OwnerOnlySecurity() {
  if (descriptor_ != nullptr) ::LocalFree(descriptor_);
}

HANDLE openNotFollowing(const QString& path, DWORD access, DWORD share, DWORD disposition,
                        SECURITY_ATTRIBUTES* security, DWORD attributes) {
  const HANDLE handle = ::CreateFileW(nativePath(path).c_str(), access, share, security, disposition,
                                      attributes | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  BY_HANDLE_FILE_INFORMATION info{};
  // Links and junctions are both reparse points. A handle whose attributes cannot be read is
  // refused too. The error is set after CloseHandle, which could otherwise overwrite it.
  if (!::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(handle);
    ::SetLastError(ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// With singleName, a file that has a second hard link is refused, since writing to it would also
// change what the other name shows.
bool isPlainFile(HANDLE handle, bool singleName) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
         (!singleName || info.nNumberOfLinks == 1);
}

bool ownedByCurrentUser(HANDLE handle) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool ours = false;
  LPWSTR text = nullptr;
  // `owner` points into `descriptor`, so the descriptor is freed only after the comparison. An
  // empty result from currentUserSid() matches no owner, so a failed lookup counts as not ours.
  if (owner != nullptr && ::ConvertSidToStringSidW(owner, &text)) {
    ours = currentUserSid() == text;
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return ours;
}

// The handle is used up either way: on success closing the descriptor closes it, so the caller
// must not call CloseHandle. Binary mode keeps the runtime from turning line feeds into CR LF.
int adoptHandle(HANDLE handle, int flags) {
  const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (descriptor < 0) ::CloseHandle(handle);
  return descriptor;
}

QString errorText(DWORD error) { return qt_error_string(static_cast<int>(error)); }

QString lastErrorText() { return errorText(::GetLastError()); }

std::optional<QString> writeAll(HANDLE handle, const char* data, std::size_t count) {
  while (count > 0) {
    // WriteFile takes at most 4 GiB - 1 at once; a gigabyte a call is plenty.
    const DWORD portion = count > 0x40000000U ? 0x40000000U : static_cast<DWORD>(count);
    // A count of 2.5 GiB goes out as 1, 1 and 0.5 GiB when each call writes its whole portion; a
    // short write just moves `data` on by what was taken.
    DWORD written = 0;
    if (!::WriteFile(handle, data, portion, &written, nullptr)) return lastErrorText();
    // A successful call that wrote nothing would otherwise repeat forever.
    if (written == 0) return errorText(ERROR_WRITE_FAULT);
    data += written;
    count -= written;
  }
  return std::nullopt;
}

void setErrnoFromLastError() {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: errno = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_CANT_ACCESS_FILE: errno = ELOOP; break;
    default: errno = EIO; break;
  }
}

QString modulePath(HMODULE module) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut off, so the buffer doubles, from
    // 260 to 520 and so on, until the path fits.
    if (length < buffer.size()) return QDir::fromNativeSeparators(QString::fromWCharArray(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

QString randomNameTail() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString tail;
  for (int i = 0; i < 6; ++i) {
    // sizeof counts the closing NUL, 63 in all, so the bound is 62 and the index runs from 0 to
    // 61.
    tail += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kLetters - 1))]);
  }
  return tail;
}

}  // namespace platform::windows
