#pragma once
// The program's one way to write a file whole: the bytes go to a new file
// beside the target that nobody else can reach (where the system allows, a
// file with no name at all, so a program killed in the middle leaves nothing
// behind), and it takes the target's place in one step once complete. Nothing
// that stands at a guessable name is ever followed or overwritten, a device,
// named pipe or socket at the target is never replaced, and a failure leaves
// the target as it was.
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/expected.h"

namespace platform {

enum class Replacing {
  Refused,  // an existing target is kept, and the file is not put in its place
  Allowed,  // an existing target is replaced
};

class OutputFile {
 public:
  OutputFile(QString target, Replacing replacing);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the new file. Fails when the target's folder cannot take it, or
  // the target exists and may not be replaced.
  Expected<Done> open();
  // Appends all `count` bytes.
  Expected<Done> write(const void* data, std::size_t count);
  Expected<Done> write(QByteArrayView bytes) { return write(bytes.data(), static_cast<std::size_t>(bytes.size())); }
  // Flushes the file to disk and puts it in the target's place.
  Expected<Done> commit();
  // Gives the file up: the target stays as it was.
  void discard();

  // The bytes in the file so far.
  uint64_t written() const { return written_; }
  const QString& target() const { return target_; }

 private:
  Expected<Done> failure(FileFault fault, const QString& path);
  Expected<Done> place();

  QString target_;
  Replacing replacing_;
  intptr_t handle_ = -1;
  QString temporary_;  // the new file's name while it has one
  uint64_t written_ = 0;
};

// `bytes` written whole as `target`, through an OutputFile.
Expected<Done> WriteWholeFile(const QString& target, QByteArrayView bytes, Replacing replacing);

}  // namespace platform
