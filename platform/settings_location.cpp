/*
 * Chooses the settings paths: beside the program when files can be created there, else under the
 * user's settings folder.
 */
#include "platform/settings_location.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

SettingsPaths settingsPaths(const QString& preferredDir, const QString& fileName) {
  // The name is joined on directly, so preferredDir must end in a separator.
  const QString besideProgram = preferredDir + fileName;
  if (canCreateFilesIn(preferredDir)) return {besideProgram, besideProgram};

  const QString configured = userSettingsFolder() + QStringLiteral("ctlaccess/") + fileName;
  // Until the file exists in the user's folder, the first path stays beside the program, while the
  // second already names the user's folder.
  return {QFileInfo::exists(configured) ? configured : besideProgram, configured};
}

QString settingsFilePath(const QString& preferredDir, const QString& fileName) {
  const QString save = settingsPaths(preferredDir, fileName).save;
  QDir().mkpath(QFileInfo(save).absolutePath());
  return save;
}

}  // namespace platform
