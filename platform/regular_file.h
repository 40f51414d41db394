#pragma once
#include <QFile>
#include <QString>

namespace platform {

// Opens `name` for reading only when it is a regular file. A named pipe would
// block until a writer came, a device could stream for ever, a folder has no
// bytes: each counts as a file that cannot be opened. The check is made on
// the opened descriptor, so the name cannot change in between.
bool openRegularFile(const QString& name, QFile& file);

}  // namespace platform
