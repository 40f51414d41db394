#include "platform/settings_location.h"

#include <QDir>
#include <QFileInfo>

#include "platform/environment.h"

namespace platform {

QString settingsFilePath(const QString& preferredDir, const QString& fileName) {
  const QFileInfo besideProgram(preferredDir + fileName);
  const bool canWrite = besideProgram.exists() ? besideProgram.isWritable() : QFileInfo(preferredDir).isWritable();
  if (canWrite) return besideProgram.filePath();

  QString configHome = readEnvironment("XDG_CONFIG_HOME", 4096).value_or(QString());
  if (configHome.isEmpty()) configHome = QDir::homePath() + QStringLiteral("/.config");
  const QString folder = configHome + QStringLiteral("/ctlaccess/");
  QDir().mkpath(folder);
  return folder + fileName;
}

}  // namespace platform
