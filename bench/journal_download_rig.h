#pragma once
// The journal download of ctlaccess as its window runs it, without the window:
// the typed journal read on the program's state, started as the program
// starts it from a program folder of its own with the real zrvCLNK.so beside
// it, with the window's exchange policy and the request transport letting the
// Qt event loop run; the journal goes straight into a file.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <optional>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "ctlaccess/journal/journal_download.h"
#include "tests/support/emulator_process.h"

namespace bench {

// A generated journal: --journal-records and --record-size of ctlemu.
struct JournalShape {
  uint32_t records = 0;
  uint16_t recordSize = 0;

  uint64_t dataBytes() const { return uint64_t{records} * recordSize; }
  QStringList emulatorArguments() const;
};

// "RECORDSxSIZE", as 65535x4096; nothing when it does not parse or ctlemu
// would refuse it.
std::optional<JournalShape> parseJournalShape(const char* text);

// ctlemu generates a journal of 256 MiB before it is ready.
inline constexpr std::chrono::minutes kEmulatorStartDeadline{2};

struct DownloadOutcome {
  bool saved = false;  // the journal reached the chosen file, with no failure shown
  uint32_t headerSize = 0;
  uint32_t dataSize = 0;
  qint64 fileSize = -1;  // size of the saved file, -1 when there is none
};

class JournalDownloadRig {
 public:
  JournalDownloadRig();

  // Starts the program's state, which binds the link library; false, with a
  // message on standard error, when it cannot be bound.
  bool bind();
  // Opens COM2 on `line` (a device path, optionally ",BAUD", as ZRVCLNK_COM2
  // takes it), closing what was open before; false after a message.
  bool connect(const QString& line);
  // One click on the journal button. The saved file is removed afterwards.
  DownloadOutcome download();
  // The program's state, for the other buttons; bind() first.
  ctlaccess::ProgramState& state() { return *state_; }
  // Whether a box came up since the last call.
  bool takeFailure() { return std::exchange(user_.sawFailure, false); }

  std::function<void()> onPortion;  // after each portion, as the progress bar steps
  std::function<void()> onAllRead;  // every byte arrived, before the file is kept

 private:
  // Every box is a failure, shown on standard error and answered No.
  class User final : public platform::MessageBoxes {
   public:
    platform::BoxAnswer show(const QString& text, const QString& caption, platform::BoxType type) override;
    bool sawFailure = false;
  };
  // The progress panel: only its steps are passed on.
  class Panel final : public ctlaccess::TransferView {
   public:
    explicit Panel(JournalDownloadRig& rig) : rig_(rig) {}
    void stepBar() override;

   private:
    JournalDownloadRig& rig_;
  };

  QString targetPath() const { return work_.filePath(QStringLiteral("journal.dat")); }

  QTemporaryDir work_;  // the program folder: link library, settings, staging file, saved journal
  User user_;
  Panel panel_{*this};
  platform::QtPendingMessages pending_;
  std::unique_ptr<ctlaccess::ProgramState> state_;
};

// Memory of a process from /proc/PROCESS/status, in KiB; this one's by default.
struct ProcessMemory {
  uint64_t peakKiB = 0;     // VmHWM
  uint64_t currentKiB = 0;  // VmRSS
};
ProcessMemory readProcessMemory(const std::string& process = "self");

}  // namespace bench
