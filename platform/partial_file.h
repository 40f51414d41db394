#pragma once
// The file of a read that may not end: its bytes go to disk as they come, so
// whatever ends the program (a kill included) leaves what came; once the read
// is whole the file takes its target's name. It is never reached through a
// symbolic link, and only a regular file is written. A file left by an
// earlier read is checked, read and gone on with through one descriptor, so
// nothing swapped in at its name meanwhile is read or written.
#include <QByteArray>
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

  // Creates `path` anew, whatever stood there.
  Expected<Done> create(const QString& path);
  // Opens the file an earlier read left at `path`; its length. Only a
  // regular file of this user with one name that no one else may write is
  // opened (another user may plant one in a shared folder).
  Expected<uint64_t> openHeld(const QString& path);
  // `count` bytes of the held file from `offset`; fewer where it ends.
  Expected<QByteArray> readAt(uint64_t offset, uint64_t count);
  // Goes on after the held file's first `kept` bytes: what is beyond them goes.
  Expected<Done> keepFirst(uint64_t kept);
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
