#pragma once
// A file written whole or not at all: the bytes go to a temporary file created
// exclusively beside the target, under a name no one else can have taken, and
// it takes the target's place in one rename once complete. Nothing that
// stands at a guessable name is ever followed or overwritten.
#include <QString>
#include <cstddef>
#include <cstdint>

namespace platform {

class OutputFile {
 public:
  // `replace`: an existing target is replaced; otherwise it is kept, and the
  // file is not committed.
  OutputFile(QString target, bool replace);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file. False (with errorText()) when the target's
  // folder cannot take it, or the target exists and may not be replaced.
  bool open();
  // After open(), before any write: the file begins with the first `count`
  // bytes of the regular file `source` (what an earlier, unfinished writing
  // kept). False (with errorText()) when it cannot be read or holds fewer.
  bool startWith(const QString& source, uint64_t count);
  // Appends all `count` bytes; false on a short or failed write.
  bool write(const void* data, std::size_t count);
  // Flushes the file to disk and puts it in the target's place.
  bool commit();
  // In place of commit(): flushes what was written so far and gives it the
  // name `path`, replacing a file of that name; the target stays as it was.
  bool keepAs(const QString& path);
  // Gives the temporary file up: the target stays as it was.
  void discard();

  // The bytes in the file so far (those it started with included).
  uint64_t written() const { return written_; }
  const QString& target() const { return target_; }
  QString errorText() const { return error_; }

 private:
  bool fail(const QString& what);

  QString target_;
  bool replace_;
  QString temporary_;
  int descriptor_ = -1;
  uint64_t written_ = 0;
  QString error_;
};

}  // namespace platform
