#pragma once
// A file that grows a line at a time and keeps what it was given if the
// program ends at any moment: each line goes out in one write, straight to
// the file (no buffer of ours to lose). It is never reached through a
// symbolic link, and only a regular file is written.
#include <QByteArray>
#include <QString>

#include "platform/expected.h"

namespace platform {

class AppendFile {
 public:
  enum class Creation {
    New,       // the file must not exist: created exclusively (a trace)
    OrAppend,  // created, or appended to when it is there (a log of visits)
  };

  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Fails when the file cannot be had as asked: it exists (New), it is a
  // symbolic link, a folder or a device, or cannot be created.
  // A file appended to whose last line was cut short (a crash in the middle
  // of a write) gets a line break first, so the next line stands on its own.
  Expected<Done> open(const QString& path, Creation creation);
  // Writes all of `bytes`.
  Expected<Done> write(const QByteArray& bytes);
  void close();
  bool isOpen() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

}  // namespace platform
