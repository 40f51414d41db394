#pragma once
// The staging file of a bulk transfer: portions are appended to it as they
// arrive, so memory use does not grow with the size of what is read. It is
// named after the program and lies in a folder of the run's own under the
// temporary folder, where no other user can put anything at its name.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/message_box.h"
#include "platform/private_file.h"

namespace ctlaccess {

inline constexpr qsizetype kFileNameRoom = 1159;

struct StagingHost {
  platform::MessageBoxes* boxes = nullptr;
  QString programPath;      // caption of the staging file's messages
  QString programDir;       // fallback folder, with its trailing separator
  QString programFileName;
  // The folder the run's own folder is made in, with its trailing separator.
  std::function<QString()> temporaryFolder = platform::temporaryFolder;
};

class StagingFile {
 public:
  explicit StagingFile(StagingHost host) : host_(std::move(host)) {}

  // The staging file's name for at most `size` characters, or an empty text
  // (after a message) when none can be made. The run's folder is made here,
  // once, in the temporary folder or else in the program's.
  QString BuildTempFileName(qsizetype size) const;
  // Creates the file anew; success shows in TempFileHeld().
  void OpenTempFile();
  // Appends `count` bytes; on a failed write the file is deleted after a message.
  bool WriteTempFile(const uint8_t* data, uint16_t count);
  // Stops writing; the file stays held until deleted or kept.
  void CloseTempFile();
  void DeleteTempFile();
  // The user keeps the file after a failed copy: it stays where it is, also
  // after the program ends, and the user is told where. It is no longer
  // held; the next staging file goes to a new folder.
  void KeepTempFile();

  const QString& TempFileName() const { return name_; }
  bool TempFileHeld() const { return held_; }

 private:
  StagingHost host_;
  mutable platform::PrivateFolder folder_;  // made by the first name built
  QString name_;
  platform::PrivateFile file_;  // also the lock that keeps a second copy out
  bool handleOpen_ = false;
  bool held_ = false;
};

}  // namespace ctlaccess
