#include "ctlaccess/transfer/transfer.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

#include "platform/file_copy.h"
#include "platform/ticks.h"

namespace ctlaccess {
namespace {

bool directoryEntryExists(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Whether two names reach one file (links followed): copying a file onto
// itself would truncate it.
bool sameFile(const QString& first, const QString& second) {
  struct stat a {};
  struct stat b {};
  return ::stat(QFile::encodeName(first).constData(), &a) == 0 &&
         ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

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

int32_t ReadAreaPortions(RequestTransport& transport, uint16_t area, uint32_t byteCount, uint16_t portionSize,
                         const QString& operation, const PortionHooks& hooks) {
  LinkContext& context = transport.context();
  int32_t error = 0;
  uint32_t done = 0;
  for (int index = 0; error == 0 && context.Busy != 0 && done < byteCount; ++index) {
    transport.host().pending->letRun();
    hooks.beforePortion(index);
    const auto length = static_cast<uint16_t>(std::min<uint32_t>(portionSize, byteCount - done));
    uint16_t dataOffset = 0;
    uint16_t count = 0;
    error = transport.ReadAreaPortion(area, length, operation, true, &dataOffset, &count, done);
    done += count;
    hooks.afterRequest(done);
    if (error == 0 && count != length) error = 1;
    if (error == 0) hooks.takePortion(&context.Response[dataOffset], count);
  }
  if (error == 0 && context.Busy == 0) error = 1;
  return error;
}

QString Transfer::initialPath() const {
  return state_.journalHistoryEntries.isEmpty() ? QString() : state_.journalHistoryEntries.front();
}

std::optional<QString> Transfer::askFileName(bool save, const QString& title, qsizetype size) {
  if (size == 0) return std::nullopt;
  platform::FileDialogs& dialogs = state_.dialogs();
  const auto chosen =
      save ? dialogs.askSaveFileName(title.isEmpty() ? QStringLiteral("Сохранение") : title, initialPath())
           : dialogs.askOpenFileName(title.isEmpty() ? QStringLiteral("Открыть файл") : title, initialPath());
  if (!chosen || chosen->isEmpty() || chosen->size() >= size) return std::nullopt;
  return chosen;
}

std::optional<QString> Transfer::AskSaveFileName(const QString& title, qsizetype size) {
  return askFileName(true, title, size);
}

std::optional<QString> Transfer::AskOpenFileName(const QString& title, qsizetype size) {
  return askFileName(false, title, size);
}

bool Transfer::CopyOrMoveFile(int mode, const QString& source, const QString& target) {
  platform::MessageBoxes& boxes = state_.boxes();
  const QString& caption = state_.program().fileName;
  if (source.isEmpty() || target.isEmpty() || (mode != 0 && mode != 1)) {
    boxes.show(QStringLiteral("       ОШИБКА ПАРАМЕТРОВ\nКОПИРОВАНИЯ ИЛИ ПЕРЕМЕЩЕНИЯ ФАЙЛА"), caption,
               platform::BoxType::Error);
    return false;
  }
  const bool itself = sameFile(source, target);
  if (!itself && directoryEntryExists(target) &&
      boxes.show(QStringLiteral("Заменить существующий файл?\n\"%1\"").arg(target), caption,
                 platform::BoxType::WarningYesNo) != platform::BoxAnswer::Yes) {
    return false;
  }
  const bool done = !itself && (mode == 0 ? platform::copyFileReplacing(source, target)
                                          : platform::moveFileReplacing(source, target));
  if (!done) {
    boxes.show(QStringLiteral("%1 файла \"%2\"\nв файл \"%3\"\n НЕ УДАЛОСЬ!")
                   .arg(mode == 0 ? QStringLiteral("Копирование") : QStringLiteral("Перемещение"), source, target),
               caption, platform::BoxType::Error);
  }
  return done;
}

int32_t Transfer::readPhases(TransferJob& job, uint32_t start) {
  TransferView& view = state_.transferView();
  StagingFile& staging = state_.staging;
  const uint16_t portionSize = state_.linkSettings.PortionSize;
  uint64_t total = 0;
  for (const TransferPhase& phase : job.phases) total += phase.byteCount;
  const auto portions = static_cast<int>(std::clamp<uint64_t>((total + portionSize - 1) / portionSize, 1, INT32_MAX));
  view.setBarPosition(0);
  view.setBarMaximum(portions);
  view.setPanelVisible(true);

  for (const TransferPhase& phase : job.phases) {
    PortionHooks hooks;
    // A failed write deletes the staging file after its message; the rest is
    // still read, and nothing is offered for saving.
    hooks.takePortion = [&staging](const uint8_t* data, uint16_t count) { staging.WriteTempFile(data, count); };
    hooks.afterRequest = [&](uint32_t done) {
      view.setInfoText(phase.statusText(done));
      view.setTimeText(FormatElapsed(platform::tickCount() - start));
      view.stepBar();
    };
    const int32_t error =
        ReadAreaPortions(state_.transport, phase.area, phase.byteCount, portionSize, phase.operation, hooks);
    if (error != 0) return error;
  }
  return 0;
}

bool Transfer::offerToSave(TransferJob& job) {
  platform::MessageBoxes& boxes = state_.boxes();
  const QString& caption = state_.program().fileName;
  StagingFile& staging = state_.staging;
  state_.transferView().setInfoText(job.finalStatusText(job.phases));
  if (boxes.show(job.saveQuestion, caption, platform::BoxType::Question) != platform::BoxAnswer::Yes) return false;
  const auto chosen = AskSaveFileName(job.saveDialogTitle, kFileNameRoom);
  if (!chosen) return false;
  staging.CloseTempFile();
  if (CopyOrMoveFile(0, staging.TempFileName(), *chosen)) {
    job.onSaved(*chosen);
    return false;
  }
  return boxes.show(job.failedCopyQuestion.arg(staging.TempFileName()), caption, platform::BoxType::WarningYesNo) !=
         platform::BoxAnswer::Yes;
}

void Transfer::RunTransfer(TransferJob& job) {
  LinkContext& context = state_.link;
  TransferView& view = state_.transferView();
  StagingFile& staging = state_.staging;
  if (context.Busy != 0) return;
  context.Busy = 1;
  bool keepStagingFile = false;
  struct EndOfTransfer {
    ProgramState& state;
    const bool& keepStagingFile;
    ~EndOfTransfer() {
      if (keepStagingFile) {
        state.staging.KeepTempFile();
      } else {
        state.staging.DeleteTempFile();
      }
      state.link.Busy = 0;
      state.transferView().setPanelVisible(false);
      state.view().refreshLinkPanel();
    }
  } end{state_, keepStagingFile};

  view.setInfoText(QStringLiteral(" "));
  view.setTimeText(QStringLiteral(" "));
  view.setBarPosition(0);
  view.setPanelVisible(true);
  state_.view().refreshLinkPanel();
  const uint32_t start = platform::tickCount();

  int32_t error = job.requestSizes(job.phases);
  if (error != 0 || context.Busy == 0) return;
  staging.OpenTempFile();
  if (!staging.TempFileHeld()) return;
  error = readPhases(job, start);
  if (error == 0 && staging.TempFileHeld()) keepStagingFile = offerToSave(job);
}

}  // namespace ctlaccess
