#pragma once
// An INI file with the behaviour of the Windows profile functions: sections and
// keys compare without regard to case, a value is trimmed and a value in
// matching quotes is read back without them, a missing file or key reads as the
// default, and writing creates the section and key where needed while keeping
// every other line. The file's text is Windows-1251.
#include <QString>
#include <QStringList>

#include "platform/expected.h"

namespace platform {

class IniFile {
 public:
  // Reads `path`; a missing, unreadable or oversized file gives an empty one.
  static IniFile load(const QString& path);

  QString read(const QString& section, const QString& key, const QString& defaultValue) const;
  // Control characters in `value` are dropped: a line break would end the
  // line and let a value write further keys.
  void write(const QString& section, const QString& key, const QString& value);

  // Writes the whole file (platform/output_file.h), so the old file stays
  // whole when writing fails.
  Expected<Done> save(const QString& path) const;

 private:
  QStringList lines_;
};

}  // namespace platform
