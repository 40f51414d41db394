/*
 * Reads the controller's FLASH image through the shared transfer machinery and saves it to a file.
 * SBtnGetClick prepares the save step and the sink, then ReadFlashImage builds a one-phase job
 * whose callbacks find the size and make the status text, and RunTransfer drives it. An unexpected
 * size goes to an OddFlashSizePolicy, here a message box, before the phase gets its byte count.
 */
#include "ctlaccess/services/flash_readout.h"

#include "ctlaccess/transfer/save_step.h"

namespace ctlaccess {
namespace {

QString flashStatusText(uint32_t size, uint32_t done) { return QStringLiteral("FLASH %1 [%2]").arg(size).arg(done); }

}  // namespace

// Yes gives the standard size and No keeps the reported one; any other answer gives nothing, which
// ends the reading.
std::optional<uint32_t> OddFlashSizeBox::sizeToRead(uint32_t reported) {
  const platform::BoxAnswer answer = state_.boxes().show(
      QStringLiteral("Странный размер ПО = %1\nПохоже на глюк старого контроллера!\n\n"
                     "Попробовать стандартный размер=512 Кб?\n")
          .arg(reported),
      QStringLiteral("%1: \"Запрос размера ПО\"").arg(state_.names().ProgramFileName),
      platform::BoxType::WarningYesNoCancel);
  if (answer == platform::BoxAnswer::Yes) return StandardFlashSize;
  if (answer == platform::BoxAnswer::No) return reported;
  return std::nullopt;
}

Outcome<TransferDone> ReadFlashImage(ProgramState& state, OddFlashSizePolicy& oddSize, TransferSink& sink,
                                     uint32_t& size) {
  RequestTransport& transport = state.transport();
  // The callbacks hold size and done by reference, so both must outlive RunTransfer, and a status
  // made before the size is known shows 0.
  size = 0;
  uint32_t done = 0;
  TransferJob job;
  // The byte count of 0 is a placeholder that requestSizes replaces. With size 1000 and 250 bytes
  // done the status reads "FLASH 1000 [250]".
  job.phases.push_back({AreaFlashSystem, 0, Operation::Flash, [&](uint32_t doneNow) {
                          done = doneNow;
                          return flashStatusText(size, done);
                        }});
  job.requestSizes = [&](std::vector<TransferPhase>& phases) -> Outcome<Done> {
    const auto reported =
        transport.ReadAreaSize(AreaFlashSystem, Operation::FlashSize, true);
    if (!reported) return reported.failure();
    size = *reported;
    // When Busy has already dropped to 0, the phase keeps its count of 0 and no question about the
    // size is asked.
    if (transport.context().Busy == 0) return Done{};
    if (size != StandardFlashSize && size != AltFlashSize) {
      const auto chosen = oddSize.sizeToRead(size);
      if (!chosen) {
        Failure failure;
        // A declined question becomes a failure of its own kind that carries the reported size, so
        // the job does not go on with a count of 0.
        failure.kind = FailureClass::Unanswered;
        failure.text = QStringLiteral("odd software image size %1").arg(size);
        failure.expected = size;
        return failure;
      }
      size = *chosen;
    }
    phases[0].byteCount = size;
    return Done{};
  };
  job.finalStatusText = [&](const std::vector<TransferPhase>&) { return flashStatusText(size, done); };
  return RunTransfer(state, job, sink);
}

void SBtnGetClick(ProgramState& state) {
  SaveStep step;
  step.saveQuestion = QStringLiteral("Записать данные FLASH в файл");
  step.saveDialogTitle = QStringLiteral("Запись данных FLASH в файл");
  step.failedCopyQuestion = QStringLiteral("Удалить файл?\n\"%1\"");
  step.onSaved = [&state](const QString& name) {
    state.history().AddToJournalHistory(name);
    // The image becomes the journal tab's last file; the sizes shown stay.
    LastJournal last = state.lastJournal();
    // Starts from a copy of the remembered record, so its other fields survive when it is stored
    // again.
    last.LastJournalFile = name;
    state.RememberLastJournal(last);
  };
  StagingSink sink(state, std::move(step));
  OddFlashSizeBox oddSize(state);
  uint32_t size = 0;
  static_cast<void>(ReadFlashImage(state, oddSize, sink, size));
}

}  // namespace ctlaccess
