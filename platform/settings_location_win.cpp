#include "platform/settings_location.h"

#include <QDir>
#include <shlobj.h>

#include "platform/native_file_win.h"

namespace platform {

bool canCreateFilesIn(const QString& folder) {
  // A folder's rights on Windows are in its access list, which the
  // read-only attribute does not show: only a file that is made tells.
  // This one is gone as soon as it is closed.
  const QString probe = folder + QStringLiteral(".ctlaccess-") + windows::randomNameTail();
  const HANDLE handle = ::CreateFileW(windows::nativePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

QString userSettingsFolder() {
  PWSTR path = nullptr;
  QString folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path))) {
    folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
  }
  ::CoTaskMemFree(path);
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/AppData/Roaming");
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

}  // namespace platform
