#pragma once
#include <QString>

namespace platform {

// Where a settings file named `fileName` is read and saved. Its home is
// `preferredDir` (the program's or the library's own folder, ending in '/').
// A save replaces the file atomically, which needs the folder itself to be
// writable; when it is not (an installed program), the file is saved in the
// user's settings folder (userSettingsFolder(), then "ctlaccess/") and read
// from there once it exists, the file in the home
// folder (which may be read-only) being the fall-back.
struct SettingsPaths {
  QString read;
  QString save;
};
SettingsPaths settingsPaths(const QString& preferredDir, const QString& fileName);

// Whether this user can make a file in `folder` (ending in '/'): its rights,
// read-only mounts and its access list all count.
bool canCreateFilesIn(const QString& folder);
// The user's folder for programs' settings, ending in '/': $XDG_CONFIG_HOME
// or ~/.config; %APPDATA% on Windows.
QString userSettingsFolder();

// The save path of settingsPaths, its folder created when needed.
QString settingsFilePath(const QString& preferredDir, const QString& fileName);

}  // namespace platform
