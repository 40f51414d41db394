#pragma once
// An INI file with the behaviour of the Windows profile functions: sections and
// keys compare without regard to case, a value is trimmed and a value in
// matching quotes is read back without them, a missing file or key reads as the
// default, and writing creates the section and key where needed while keeping
// every other line. The file's text is Windows-1251, as the programs' own
// settings files have always been, or UTF-8 for a file of names that
// Windows-1251 cannot hold.
#include <QString>
#include <QStringList>

#include "platform/expected.h"

namespace platform {

enum class IniText {
  Windows1251,
  // Written in UTF-8; read as UTF-8 when the bytes are UTF-8, otherwise as
  // Windows-1251, so that a file written before still reads right.
  Utf8,
};

class IniFile {
 public:
  // Reads `path`; a missing, unreadable or oversized file gives an empty one.
  static IniFile load(const QString& path, IniText text = IniText::Windows1251);

  QString read(const QString& section, const QString& key, const QString& defaultValue) const;
  // Control characters in `value` are dropped: a line break would end the
  // line and let a value write further keys.
  void write(const QString& section, const QString& key, const QString& value);

  // Writes the whole file (platform/output_file.h), so the old file stays
  // whole when writing fails.
  Expected<Done> save(const QString& path) const;

 private:
  QStringList lines_;
  IniText text_ = IniText::Windows1251;
};

}  // namespace platform
