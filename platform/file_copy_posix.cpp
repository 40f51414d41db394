/*
 * Moves a file by rename(), which replaces the target in one step but works only within one file
 * system.
 */
#include "platform/file_copy.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

Expected<Done> moveFileReplacing(const QString& source, const QString& target) {
  if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) return Done{};
  if (errno != EXDEV) {
    return fileProblem(FileFault::CannotWrite, target, QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (auto copied = copyFileReplacing(source, target); !copied) return copied;
  // The target is already complete, so a failure here leaves the source beside it.
  if (!QFile::remove(source)) return fileProblem(FileFault::CannotWrite, source);
  return Done{};
}

}  // namespace platform
