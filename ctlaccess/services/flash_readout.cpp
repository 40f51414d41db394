#include "ctlaccess/services/flash_readout.h"

#include "ctlaccess/transfer/transfer.h"

namespace ctlaccess {
namespace {

QString flashStatusText(uint32_t size, uint32_t done) { return QStringLiteral("FLASH %1 [%2]").arg(size).arg(done); }

// Older controllers report a wrong size; the user may fall back to the
// standard one. False on Cancel: nothing is to be read.
bool AskAboutOddFlashSize(ProgramState& state, uint32_t& size) {
  if (size == StandardFlashSize || size == AltFlashSize) return true;
  const platform::BoxAnswer answer = state.boxes().show(
      QStringLiteral("Странный размер ПО = %1\nПохоже на глюк старого контроллера!\n\n"
                     "Попробовать стандартный размер=512 Кб?\n")
          .arg(size),
      QStringLiteral("%1: \"Запрос размера ПО\"").arg(state.names.ProgramFileName),
      platform::BoxType::WarningYesNoCancel);
  if (answer == platform::BoxAnswer::Yes) size = StandardFlashSize;
  return answer == platform::BoxAnswer::Yes || answer == platform::BoxAnswer::No;
}

}  // namespace

void SBtnGetClick(ProgramState& state) {
  RequestTransport& transport = state.transport;
  uint32_t size = 0;
  uint32_t done = 0;
  TransferJob job;
  job.phases.push_back({AreaFlashSystem, 0, QStringLiteral("Чтение FLASH"), [&](uint32_t doneNow) {
                          done = doneNow;
                          return flashStatusText(size, done);
                        }});
  job.requestSizes = [&](std::vector<TransferPhase>& phases) {
    const int32_t result = transport.ReadAreaSize(AreaFlashSystem, &size,
                                                  QStringLiteral("Чтение размера системной области FLASH"), true);
    if (result != 0 || transport.context().Busy == 0) return result;
    if (!AskAboutOddFlashSize(state, size)) return int32_t{1};
    phases[0].byteCount = size;
    return int32_t{0};
  };
  job.finalStatusText = [&](const std::vector<TransferPhase>&) { return flashStatusText(size, done); };
  job.saveQuestion = QStringLiteral("Записать данные FLASH в файл");
  job.saveDialogTitle = QStringLiteral("Запись данных FLASH в файл");
  job.failedCopyQuestion = QStringLiteral("Удалить файл?\n\"%1\"");
  job.onSaved = [&state](const QString& name) {
    state.history.AddToJournalHistory(name);
    state.lastJournal.LastJournalFile = name;
  };
  Transfer(state).RunTransfer(job);
}

}  // namespace ctlaccess
