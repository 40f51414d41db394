#pragma once
// Copying and moving files so that a target is never left half-written: the
// copy is written whole (platform/output_file.h) and replaces the target in
// one step.
#include <QString>
#include <optional>

#include "platform/expected.h"

namespace platform {

Expected<Done> copyFileReplacing(const QString& source, const QString& target);
// A rename; across file systems a copy as above, then the source is removed.
Expected<Done> moveFileReplacing(const QString& source, const QString& target);

}  // namespace platform

namespace platform {

// Whether a directory entry of that name exists, a dangling link included.
bool directoryEntryExists(const QString& path);
// What stands at `path` that no output may replace or write through: a
// symbolic link (SymbolicLink), or a device, named pipe or socket
// (NotRegular). Nothing for a regular file, a folder, or no entry at all.
std::optional<FileFault> outputBlocker(const QString& path);
// Whether two names reach one file, links followed: copying a file onto
// itself would truncate it.
bool sameFile(const QString& first, const QString& second);

}  // namespace platform
