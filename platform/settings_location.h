#pragma once
#include <QString>

namespace platform {

// Where a settings file named `fileName` is read and saved. Its home is
// `preferredDir` (the program's or the library's own folder, ending in '/').
// A save replaces the file atomically, which needs the folder itself to be
// writable; when it is not (an installed program), the file is saved in the
// user's configuration folder ($XDG_CONFIG_HOME or ~/.config, then
// "ctlaccess/") and read from there once it exists, the file in the home
// folder (which may be read-only) being the fall-back.
struct SettingsPaths {
  QString read;
  QString save;
};
SettingsPaths settingsPaths(const QString& preferredDir, const QString& fileName);

// The save path of settingsPaths, its folder created when needed.
QString settingsFilePath(const QString& preferredDir, const QString& fileName);

}  // namespace platform
