#pragma once
// The file of a read that may not end: its bytes go to disk as they come, so
// whatever ends the program (a kill included) leaves what came; once the read
// is whole the file takes its target's name. It is never reached through a
// symbolic link, and only a regular file is written.
#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "platform/expected.h"
#include "platform/output_file.h"

namespace platform {

class PartialFile {
 public:
  PartialFile() = default;
  ~PartialFile();
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  // Opens `path` to go on after its first `kept` bytes (what is beyond them
  // goes), or with `kept` 0 anew, whatever stood there.
  Expected<Done> open(const QString& path, uint64_t kept);
  Expected<Done> append(QByteArrayView bytes);
  // Flushes the file and gives it the name `target`; the file is closed.
  Expected<Done> placeAs(const QString& target, Replacing replacing);
  void close();
  bool isOpen() const { return handle_ >= 0; }

 private:
  Expected<Done> failure(FileFault fault, const QString& path) const;

  QString path_;
  intptr_t handle_ = -1;
};

}  // namespace platform
