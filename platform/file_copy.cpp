#include "platform/file_copy.h"

#include <QFile>
#include <QSaveFile>
#include <filesystem>

namespace platform {

bool copyFileReplacing(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(target);
  // Unbuffered: a write that fails (a full disk) must reach QSaveFile, which
  // then refuses to commit; a failure while flushing a buffer goes unnoticed.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  char buffer[64 * 1024];
  for (;;) {
    const qint64 count = in.read(buffer, sizeof buffer);
    if (count < 0) {
      out.cancelWriting();
      return false;
    }
    if (count == 0) break;
    if (out.write(buffer, count) != count) {
      out.cancelWriting();
      return false;
    }
  }
  return out.commit();
}

namespace {

std::filesystem::path fileSystemPath(const QString& path) {
  // UTF-16 is what Windows names are; elsewhere the library makes UTF-8 of it.
  return std::filesystem::path(path.toStdU16String());
}

}  // namespace

bool directoryEntryExists(const QString& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(fileSystemPath(path), error));
}

bool sameFile(const QString& first, const QString& second) {
  std::error_code error;
  return std::filesystem::equivalent(fileSystemPath(first), fileSystemPath(second), error) && !error;
}

}  // namespace platform
