#pragma once
#include <QString>

namespace platform {

// Where a settings file named `fileName` lives: in `preferredDir` (the
// program's or the library's own folder, ending in '/') when that folder can
// be written, else in the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config, then "ctlaccess/"), which is created when
// needed. An installed program cannot write beside itself.
QString settingsFilePath(const QString& preferredDir, const QString& fileName);

}  // namespace platform
