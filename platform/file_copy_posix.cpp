#include "platform/file_copy.h"

#include <QFile>
#include <cerrno>
#include <cstdio>

namespace platform {

bool moveFileReplacing(const QString& source, const QString& target) {
  if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) return true;
  if (errno != EXDEV) return false;
  return copyFileReplacing(source, target) && QFile::remove(source);
}

}  // namespace platform
