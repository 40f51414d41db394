#include "platform/settings_location.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace platform {

bool canCreateFilesIn(const QString& folder) {
  // access() asks the kernel, so read-only mounts and ownership both count.
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

QString userSettingsFolder() {
  QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (configHome.isEmpty()) configHome = QDir::homePath() + QStringLiteral("/.config");
  return configHome + u'/';
}

}  // namespace platform
