#pragma once
// The window's end of a transfer: the staging file, the question whether to
// save, the save dialog and the copy to the chosen name; and the open and
// save dialogs and the copy or move of a file that the journal tab shares.
#include <QString>
#include <functional>
#include <optional>

#include "ctlaccess/transfer/transfer.h"

namespace ctlaccess {

// The save dialog, starting from the newest journal; a name of `size` or more
// characters counts as no choice.
std::optional<QString> AskSaveFileName(ProgramState& state, const QString& title, qsizetype size);
// The open dialog's twin of AskSaveFileName.
std::optional<QString> AskOpenFileName(ProgramState& state, const QString& title, qsizetype size);

enum class FileTransferMode { Copy, Move };

// Asks before replacing an existing target; every failure is shown in a box.
bool CopyOrMoveFile(ProgramState& state, FileTransferMode mode, const QString& source, const QString& target);

// The texts and the last step of the window's save step.
struct SaveStep {
  QString saveQuestion;
  QString saveDialogTitle;
  QString failedCopyQuestion;  // "%1" is the staging file's name
  std::function<void(const QString& chosenName)> onSaved = [](const QString&) {};
};

// The window's sink: the staging file, then the question whether to save, the
// save dialog and the copy to the chosen name. After a failed copy the user
// may keep the staging file.
class StagingSink final : public TransferSink {
 public:
  StagingSink(ProgramState& state, SaveStep step) : state_(state), step_(std::move(step)) {}
  Outcome<Done> begin() override;
  Outcome<Done> write(std::span<const uint8_t> bytes) override;
  Outcome<QString> keep() override;
  void end() override;

 private:
  ProgramState& state_;
  SaveStep step_;
  bool keepStagingFile_ = false;
};

}  // namespace ctlaccess
