#include "platform/settings_location.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>

namespace platform {

SettingsPaths settingsPaths(const QString& preferredDir, const QString& fileName) {
  const QString besideProgram = preferredDir + fileName;
  // access() asks the kernel, so read-only mounts and ownership both count.
  if (::access(QFile::encodeName(preferredDir).constData(), W_OK | X_OK) == 0) return {besideProgram, besideProgram};

  QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (configHome.isEmpty()) configHome = QDir::homePath() + QStringLiteral("/.config");
  const QString configured = configHome + QStringLiteral("/ctlaccess/") + fileName;
  return {QFileInfo::exists(configured) ? configured : besideProgram, configured};
}

QString settingsFilePath(const QString& preferredDir, const QString& fileName) {
  const QString save = settingsPaths(preferredDir, fileName).save;
  QDir().mkpath(QFileInfo(save).absolutePath());
  return save;
}

}  // namespace platform
