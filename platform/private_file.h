#pragma once
// Files of one running program in a shared temporary folder: a folder of the
// user's own to keep them in, and a file created anew in it, never reached
// through a symbolic link or another name, readable by its owner only and
// locked while the program holds it.
#include <QString>
#include <cstddef>

namespace platform {

class PrivateFile {
 public:
  PrivateFile() = default;
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;
  ~PrivateFile();

  // Creates `path` anew (exclusively, owner only). A file that a run of this
  // user left there when it ended abruptly (a plain file of this user with
  // one name, which no running copy holds) is removed first. False, with
  // nothing changed, for anything else at the path: a symbolic link, a file
  // of another user, a file with a second name (a hard link to someone's
  // file), a file a running copy holds.
  bool create(const QString& path);
  // Appends all `count` bytes; false on a short or failed write.
  bool append(const void* data, std::size_t count);
  // Gives up the lock and the descriptor.
  void close();
  bool isOpen() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
};

// A folder of the user's own for one running program's files: made with a
// name nobody can guess or take first, owner only, and removed at the end
// when nothing is left in it.
class PrivateFolder {
 public:
  PrivateFolder() = default;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  ~PrivateFolder();

  // Makes "<parent><prefix>-XXXXXX/" unless a folder is made already; false
  // when none can be made there.
  bool make(const QString& parent, const QString& prefix);
  // The folder with its trailing '/', or empty.
  const QString& path() const { return path_; }
  // Leaves the folder as it is, with what it holds; the next make() makes a new one.
  void leave() { path_.clear(); }

  // How much longer than its parent and prefix a folder's path is.
  static constexpr qsizetype kNameTail = 8;  // "-XXXXXX/"

 private:
  QString path_;
};

// The system's folder for temporary files ($TMPDIR, else /tmp), ending in '/'.
QString temporaryFolder();

}  // namespace platform
