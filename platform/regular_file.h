#pragma once
// Opening a file to read it whole. A named pipe would block the caller until a
// writer came, a device could stream for ever and a folder has no bytes, so
// only a regular file is opened. The check is made on the opened descriptor
// (opened without blocking), so the name cannot change in between.
#include <QFile>
#include <QString>

namespace platform {

enum class FileOpening { Opened, CannotOpen, Folder, NotRegular };

// Opens `name` read-only and unbuffered (a read takes no more than it asks)
// into `file` when it is a regular file; `file` is left closed otherwise. errno tells why a CannotOpen failed.
FileOpening openRegularFile(const QString& name, QFile& file);
// The same for a file this program wrote to trust on a later run: never
// reached through a symbolic link, and false (`file` closed) unless it is a
// regular file of the user's own with one name that no one else may write:
// another user may have planted it in a shared folder.
bool openOwnFile(const QString& name, QFile& file);

}  // namespace platform
