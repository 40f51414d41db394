#pragma once
// A file of one running program in a shared folder: never reached through a
// symbolic link, readable by its owner only, and locked while the program
// holds it, so a second copy of the program (or another user) cannot take it.
#include <QString>
#include <cstddef>

namespace platform {

class PrivateFile {
 public:
  PrivateFile() = default;
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;
  ~PrivateFile();

  // Creates or takes over `path` and empties it. False when the path is a
  // symbolic link or not a plain file, belongs to another user, or another
  // process holds it; nothing is changed then.
  bool create(const QString& path);
  // Appends all `count` bytes; false on a short or failed write.
  bool append(const void* data, std::size_t count);
  // Gives up the lock and the descriptor.
  void close();
  bool isOpen() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// The system's folder for temporary files ($TMPDIR, else /tmp), ending in '/'.
QString temporaryFolder();

}  // namespace platform
