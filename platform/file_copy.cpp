/*
 * Copies a file through an OutputFile and answers questions about what stands at a path. The copy
 * runs open, write, commit, and a failure on the way returns before the commit. The path checks
 * use the error-code forms of std::filesystem, so a failed lookup becomes a plain negative answer.
 */
#include "platform/file_copy.h"

#include <QFile>
#include <filesystem>

#include "platform/output_file.h"

namespace platform {

Expected<Done> copyFileReplacing(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return fileProblem(FileFault::CannotRead, source, in.errorString());
  OutputFile out(target, Replacing::Allowed);
  if (auto opened = out.open(); !opened) return opened;
  char buffer[64 * 1024];
  for (;;) {
    const qint64 count = in.read(buffer, sizeof buffer);
    // A read error must be told from the end of the file: leaving the loop here would commit a
    // truncated copy.
    if (count < 0) return fileProblem(FileFault::CannotRead, source, in.errorString());
    if (count == 0) break;
    if (auto written = out.write(buffer, static_cast<std::size_t>(count)); !written) return written;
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
  // The link itself is examined, not what it points to, which is why a dangling one counts.
  return std::filesystem::exists(std::filesystem::symlink_status(fileSystemPath(path), error));
}

std::optional<FileFault> outputBlocker(const QString& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(fileSystemPath(path), error);
  if (std::filesystem::is_symlink(status)) return FileFault::SymbolicLink;
  if (std::filesystem::is_block_file(status) || std::filesystem::is_character_file(status) ||
      std::filesystem::is_fifo(status) || std::filesystem::is_socket(status)) {
    return FileFault::NotRegular;
  }
  return std::nullopt;
}

bool sameFile(const QString& first, const QString& second) {
  std::error_code error;
  // Compares the files reached, not the spelling of the names; false when either cannot be
  // resolved.
  return std::filesystem::equivalent(fileSystemPath(first), fileSystemPath(second), error) && !error;
}

}  // namespace platform
