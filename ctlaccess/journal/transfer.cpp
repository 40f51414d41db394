/*
 * Runs a bulk read from the controller into a staging file and then offers to save the result
 * under a name the user picks. RunTransfer asks the job for the sizes, reads each phase portion by
 * portion, and hands a complete file to AskSaveFileName and CopyOrMoveFile. The shared Busy flag
 * both keeps a second transfer out and stops a running one: it is set at the start, tested before
 * each portion, and cleared at the end. The staging file is deleted on the way out unless a copy
 * failed and the user chose to keep it.
 */
#include "ctlaccess/journal/transfer.h"

#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

#include "platform/file_copy.h"

namespace ctlaccess {
namespace {

// lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
// existing and the user is asked before it is replaced.
bool directoryEntryExists(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

}  // namespace

// Fractions of a second are dropped. 3661000 ms give 3661 s: 1 hour with 61 s left, which is 1
// minute and 1 second, so "01:01:01"; 65999 ms give "01:05". Two digits are a minimum width, so
// 100 hours print in full.
QString FormatElapsed(uint32_t milliseconds) {
  const uint32_t seconds = milliseconds / 1000;
  const uint32_t hours = seconds / 3600;
  const uint32_t rest = seconds % 3600;
  const uint32_t minutes = rest / 60;
  const uint32_t secs = rest % 60;
  auto two = [](uint32_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  if (hours != 0) return two(hours) + u':' + two(minutes) + u':' + two(secs);
  if (minutes != 0) return two(minutes) + u':' + two(secs);
  return two(secs);
}

QString Transfer::initialPath() const {
  return host_.journalHistory->isEmpty() ? QString() : host_.journalHistory->front();
}

std::optional<QString> Transfer::askFileName(bool save, const QString& title, qsizetype size) {
  if (size == 0) return std::nullopt;
  const auto chosen =
      save ? host_.dialogs->askSaveFileName(title.isEmpty() ? QStringLiteral("Сохранение") : title, initialPath())
           : host_.dialogs->askOpenFileName(title.isEmpty() ? QStringLiteral("Открыть файл") : title, initialPath());
  // Cancelling, an empty name and a name that is too long all look the same to the caller. With a
  // size of 260, a name of 259 characters is the longest accepted.
  if (!chosen || chosen->isEmpty() || chosen->size() >= size) return std::nullopt;
  return chosen;
}

std::optional<QString> Transfer::AskSaveFileName(const QString& title, qsizetype size) {
  return askFileName(true, title, size);
}

std::optional<QString> Transfer::AskOpenFileName(const QString& title, qsizetype size) {
  return askFileName(false, title, size);
}

// False covers bad parameters, a refused replacement and a failed copy or move, so the caller
// can't tell them apart. The user has already been told about the first and the last. The question
// is asked only when the target exists, and any answer but Yes refuses.
bool Transfer::CopyOrMoveFile(int mode, const QString& source, const QString& target) {
  platform::MessageBoxes& boxes = *host_.transport->host().boxes;
  const QString& caption = host_.transport->host().programFileName;
  if (source.isEmpty() || target.isEmpty() || (mode != 0 && mode != 1)) {
    boxes.show(QStringLiteral("       ОШИБКА ПАРАМЕТРОВ\nКОПИРОВАНИЯ ИЛИ ПЕРЕМЕЩЕНИЯ ФАЙЛА"), caption,
               platform::BoxType::Error);
    return false;
  }
  if (directoryEntryExists(target) &&
      boxes.show(QStringLiteral("Заменить существующий файл?\n\"%1\"").arg(target), caption,
                 platform::BoxType::WarningYesNo) != platform::BoxAnswer::Yes) {
    return false;
  }
  const bool done = mode == 0 ? platform::copyFileReplacing(source, target)
                              : platform::moveFileReplacing(source, target);
  if (!done) {
    // All three values go into one arg() call, which fills the markers in a single pass; chained
    // calls would also replace a "%2" or "%3" that is part of a file name.
    boxes.show(QStringLiteral("%1 файла \"%2\"\nв файл \"%3\"\n НЕ УДАЛОСЬ!")
                   .arg(mode == 0 ? QStringLiteral("Копирование") : QStringLiteral("Перемещение"), source, target),
               caption, platform::BoxType::Error);
  }
  return done;
}

void Transfer::RunTransfer(TransferJob& job) {
  RequestTransport& transport = *host_.transport;
  LinkContext& context = transport.context();
  StagingFile& staging = *host_.staging;
  TransferView& view = *host_.view;
  platform::MessageBoxes& boxes = *transport.host().boxes;
  const QString& caption = transport.host().programFileName;

  if (context.Busy != 0) return;
  context.Busy = 1;
  view.setInfoText(QStringLiteral(" "));
  view.setTimeText(QStringLiteral(" "));
  view.setBarPosition(0);
  view.setPanelVisible(true);
  host_.refreshLinkPanel();
  // Taken before the size requests, so the elapsed time shown includes them.
  const uint32_t start = host_.tickCount();

  int32_t error = job.requestSizes(job.phases);
  bool written = false;
  bool opened = false;
  if (error == 0 && context.Busy != 0) {
    // A file kept after a failed copy is given up: the new transfer needs the name.
    if (staging.TempFileHeld()) staging.DeleteTempFile();
    staging.OpenTempFile();
    // If the file could not be opened, both flags stay false while error stays 0; reading and
    // saving are then skipped and control falls through to the cleanup.
    opened = written = staging.TempFileHeld();
  }
  if (opened) {
    if (error == 0 && context.Busy != 0) {
      // Summed in 64 bits because several 32-bit counts may exceed 32 bits. The division rounds
      // up: 1000 bytes in portions of 240 give (1000 + 239) / 240 = 5 steps. The clamp keeps the
      // maximum at 1 or more and within int.
      uint64_t total = 0;
      for (const TransferPhase& phase : job.phases) total += phase.byteCount;
      const uint64_t portionSize = host_.linkSettings->PortionSize;
      const auto portions = static_cast<int>(std::clamp<uint64_t>((total + portionSize - 1) / portionSize, 1, INT32_MAX));
      view.setBarPosition(0);
      view.setBarMaximum(portions);
      view.setPanelVisible(true);
    }
    for (const TransferPhase& phase : job.phases) {
      uint32_t done = 0;
      while (error == 0 && context.Busy != 0 && done < phase.byteCount) {
        transport.host().pending->letRun();
        const auto length = static_cast<uint16_t>(std::min<uint32_t>(host_.linkSettings->PortionSize, phase.byteCount - done));
        uint16_t dataOffset = 0;
        uint16_t count = 0;
        error = transport.ReadAreaPortion(phase.area, length, phase.operation, true, &dataOffset, &count, done);
        done += count;
        view.setInfoText(phase.statusText(done));
        view.setTimeText(FormatElapsed(host_.tickCount() - start));
        view.stepBar();
        // A portion shorter than asked for ends the transfer as an error, before its bytes reach
        // the staging file.
        if (count != length && error == 0) error = 1;
        if (error != 0) break;
        written = staging.WriteTempFile(&context.Response[dataOffset], count);
      }
      // Busy cleared during the loop means the transfer was stopped. Turning that into an error
      // keeps a partly filled file from being offered for saving.
      if (context.Busy == 0 && error == 0) error = 1;
    }
  }

  bool kept = false;
  if (written && error == 0) {
    view.setInfoText(job.finalStatusText(job.phases));
    if (boxes.show(job.saveQuestion, caption, platform::BoxType::Question) == platform::BoxAnswer::Yes) {
      if (const auto chosen = AskSaveFileName(job.saveDialogTitle, kFileNameRoom)) {
        staging.CloseTempFile();
        if (CopyOrMoveFile(0, staging.TempFileName(), *chosen)) {
          job.onSaved(*chosen);
        } else {
          // Any answer but Yes keeps the staging file, so the data can still be fetched from it by
          // hand until the next transfer deletes it.
          kept = boxes.show(job.failedCopyQuestion.arg(staging.TempFileName()), caption,
                            platform::BoxType::WarningYesNo) != platform::BoxAnswer::Yes;
        }
      }
    }
  }
  if (!kept) staging.DeleteTempFile();
  // Released only after the dialogs, so that no other transfer can start and take over the staging
  // file while the user is still choosing a name.
  context.Busy = 0;
  view.setPanelVisible(false);
  host_.refreshLinkPanel();
}

}  // namespace ctlaccess
