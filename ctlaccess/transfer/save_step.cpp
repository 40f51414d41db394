/*
 * Takes a transfer from its first byte in the staging file to a copy under the user's chosen name.
 * StagingSink opens and fills the staging file, keep() asks, copies and reports, and end() deletes
 * or keeps the file according to the flag that keep() may have set. The dialogs and CopyOrMoveFile
 * also work without a sink.
 */
#include "ctlaccess/transfer/save_step.h"

#include "platform/file_copy.h"

namespace ctlaccess {
namespace {

QString initialPath(const ProgramState& state) {
  return state.journalHistoryEntries.isEmpty() ? QString() : state.journalHistoryEntries.front();
}

std::optional<QString> askFileName(ProgramState& state, bool save, const QString& title, qsizetype size) {
  // No name can fit into no room, so the dialog is not even opened.
  if (size == 0) return std::nullopt;
  platform::FileDialogs& dialogs = state.dialogs();
  const auto chosen =
      save ? dialogs.askSaveFileName(title.isEmpty() ? QStringLiteral("Сохранение") : title, initialPath(state))
           : dialogs.askOpenFileName(title.isEmpty() ? QStringLiteral("Открыть файл") : title, initialPath(state));
  // One character of `size` stays unused: with a size of 260, the longest accepted name has 259.
  if (!chosen || chosen->isEmpty() || chosen->size() >= size) return std::nullopt;
  return chosen;
}

}  // namespace

std::optional<QString> AskSaveFileName(ProgramState& state, const QString& title, qsizetype size) {
  return askFileName(state, true, title, size);
}

std::optional<QString> AskOpenFileName(ProgramState& state, const QString& title, qsizetype size) {
  return askFileName(state, false, title, size);
}

bool CopyOrMoveFile(ProgramState& state, FileTransferMode mode, const QString& source, const QString& target) {
  platform::MessageBoxes& boxes = state.boxes();
  const QString& caption = state.program().fileName;
  if (source.isEmpty() || target.isEmpty()) {
    boxes.show(QStringLiteral("       ОШИБКА ПАРАМЕТРОВ\nКОПИРОВАНИЯ ИЛИ ПЕРЕМЕЩЕНИЯ ФАЙЛА"), caption,
               platform::BoxType::Error);
    return false;
  }
  // A file copied onto itself skips the replace question, is not touched, and ends in the failure
  // box.
  const bool itself = platform::sameFile(source, target);
  if (!itself && platform::directoryEntryExists(target) &&
      boxes.show(QStringLiteral("Заменить существующий файл?\n\"%1\"").arg(target), caption,
                 platform::BoxType::WarningYesNo) != platform::BoxAnswer::Yes) {
    return false;
  }
  const bool copying = mode == FileTransferMode::Copy;
  const bool done = !itself && (copying ? platform::copyFileReplacing(source, target).ok()
                                        : platform::moveFileReplacing(source, target).ok());
  if (!done) {
    boxes.show(QStringLiteral("%1 файла \"%2\"\nв файл \"%3\"\n НЕ УДАЛОСЬ!")
                   .arg(copying ? QStringLiteral("Копирование") : QStringLiteral("Перемещение"), source, target),
               caption, platform::BoxType::Error);
  }
  return done;
}

Outcome<Done> StagingSink::begin() {
  StagingFile& staging = state_.staging();
  staging.OpenTempFile();
  // Success is judged by whether the file is held after opening.
  if (staging.TempFileHeld()) return Done{};
  Failure failure;
  failure.text = QStringLiteral("staging file not created: %1").arg(staging.TempFileName());
  return failure;
}

Outcome<Done> StagingSink::write(std::span<const uint8_t> bytes) {
  StagingFile& staging = state_.staging();
  if (staging.WriteTempFile(bytes.data(), static_cast<uint16_t>(bytes.size()))) return Done{};
  Failure failure;
  failure.text = QStringLiteral("staging file not written");
  return failure;
}

Outcome<QString> StagingSink::keep() {
  platform::MessageBoxes& boxes = state_.boxes();
  const QString& caption = state_.program().fileName;
  StagingFile& staging = state_.staging();
  if (boxes.show(step_.saveQuestion, caption, platform::BoxType::Question) != platform::BoxAnswer::Yes) {
    // Declining is a success with an empty name, not a failure; the same holds for a cancelled
    // dialog.
    return QString();
  }
  const auto chosen = AskSaveFileName(state_, step_.saveDialogTitle, kFileNameRoom);
  if (!chosen) return QString();
  // Closed first, since the copy opens the file again by its name. Copying rather than moving
  // leaves the staging file for end() to handle.
  staging.CloseTempFile();
  if (CopyOrMoveFile(state_, FileTransferMode::Copy, staging.TempFileName(), *chosen)) {
    step_.onSaved(*chosen);
    return *chosen;
  }
  // Yes gives the staging file up; any other answer keeps it. The question also follows when the
  // user refused to replace an existing target, because CopyOrMoveFile returns false then too.
  keepStagingFile_ = boxes.show(step_.failedCopyQuestion.arg(staging.TempFileName()), caption,
                                platform::BoxType::WarningYesNo) != platform::BoxAnswer::Yes;
  Failure failure;
  failure.text = QStringLiteral("not copied to %1").arg(*chosen);
  return failure;
}

void StagingSink::end() {
  // The flag starts false, so a failed or declined transfer leaves no staging file behind.
  if (keepStagingFile_) {
    state_.staging().KeepTempFile();
  } else {
    state_.staging().DeleteTempFile();
  }
}

}  // namespace ctlaccess
