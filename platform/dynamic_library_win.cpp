#include "platform/dynamic_library.h"

#include <QDir>
#include <string>
#include <windows.h>

#include "platform/native_file_win.h"

namespace platform {

void* loadLibrary(const QString& path) {
  // A bare name is looked for in the program's folder and the system's, never
  // in the current folder or on PATH, where anyone may have put a file of that
  // name. A full path loads what it names, and its own imports from beside it.
  const bool bare = !path.contains(u'/') && !path.contains(u'\\');
  const DWORD flags = bare ? LOAD_LIBRARY_SEARCH_DEFAULT_DIRS : LOAD_WITH_ALTERED_SEARCH_PATH;
  const std::wstring native = QDir::toNativeSeparators(bare ? path : QDir::cleanPath(path)).toStdWString();
  // No box of the system's for a file that is no library or a missing import.
  const UINT previous = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = ::LoadLibraryExW(native.c_str(), nullptr, flags);
  ::SetErrorMode(previous);
  return reinterpret_cast<void*>(module);
}

void* findSymbol(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

QString moduleFolder(const void* address) {
  HMODULE module = nullptr;
  if (address == nullptr ||
      !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module)) {
    return {};
  }
  const QString path = windows::modulePath(module);
  return path.left(path.lastIndexOf(u'/') + 1);
}

}  // namespace platform
