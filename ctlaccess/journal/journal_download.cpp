/*
 * Downloads a controller's journal as a transfer of one or two phases, and words the journal tab's
 * lines about the last one saved. ReadJournal describes the job through callbacks and hands it to
 * RunTransfer; the button's function gives it a staging sink whose onSaved records the result. One
 * JournalSizes object ties them together: requestSizes fills it, then the status texts and onSaved
 * read it by reference, so it must outlive the transfer.
 */
#include "ctlaccess/journal/journal_download.h"

#include "ctlaccess/transfer/save_step.h"


namespace ctlaccess {

JournalStateLook journalStateLook(const LastJournal& last, const LinkContext& context) {
  JournalStateLook look;
  look.fileText = last.LastJournalFile;
  // The data size decides first: 300 and 5000 show both figures, 90 and 0 show the header alone,
  // and 0 and 0 give a single space.
  if (last.LastJournalDataSize != 0) {
    look.sizeText = QStringLiteral("Заголовок %1, данные %2").arg(last.LastJournalHeaderSize).arg(last.LastJournalDataSize);
  } else if (last.LastJournalHeaderSize != 0) {
    look.sizeText = QStringLiteral("Заголовок %1").arg(last.LastJournalHeaderSize);
  } else {
    look.sizeText = QStringLiteral(" ");
  }
  look.controlsEnabled = context.Busy == 0;
  return look;
}

Outcome<TransferDone> ReadJournal(ProgramState& state, bool headOnly, TransferSink& sink, JournalSizes& sizes) {
  RequestTransport& transport = state.transport();
  sizes = JournalSizes{};
  TransferJob job;
  // The header must stay phase 0 and the data phase 1, because the callbacks below reach them by
  // index; with headOnly there is no phases[1] to touch.
  job.phases.push_back({AreaJournalHeader, 0, Operation::JournalHeader, {}});
  if (!headOnly) job.phases.push_back({AreaJournalData, 0, Operation::JournalData, {}});
  job.phases[0].statusText = [&sizes](uint32_t done) {
    return QStringLiteral("Заголовок %1 [%2]").arg(sizes.headerSize).arg(done);
  };
  if (!headOnly) {
    job.phases[1].statusText = [&sizes](uint32_t done) {
      return QStringLiteral("Заголовок %1, данные %2 [%3]").arg(sizes.headerSize).arg(sizes.dataSize).arg(done);
    };
  }
  job.requestSizes = [&](std::vector<TransferPhase>& phases) -> Outcome<Done> {
    const auto header = transport.ReadAreaSize(AreaJournalHeader, Operation::JournalHeaderSize, true);
    if (!header) return header.failure();
    sizes.headerSize = *header;
    phases[0].byteCount = sizes.headerSize;
    // Busy at 0 here means the exchange was stopped after the first answer. That is no failure:
    // the data area is not asked about and its phase keeps 0 bytes.
    if (headOnly || transport.context().Busy == 0) return Done{};
    const auto data = transport.ReadAreaSize(AreaJournalData, Operation::JournalDataSize, true);
    if (!data) return data.failure();
    sizes.dataSize = *data;
    phases[1].byteCount = sizes.dataSize;
    return Done{};
  };
  job.finalStatusText = [&](const std::vector<TransferPhase>&) {
    return headOnly ? QStringLiteral("Заголовок %1").arg(sizes.headerSize)
                    : QStringLiteral("Заголовок %1, данные %2").arg(sizes.headerSize).arg(sizes.dataSize);
  };
  return RunTransfer(state, job, sink);
}

void SBtnJurLinkClick(ProgramState& state, bool headOnly) {
  JournalSizes sizes;
  SaveStep step;
  step.saveQuestion = QStringLiteral("Записать журнал в файл");
  step.saveDialogTitle = QStringLiteral("Запись журнала в файл");
  step.failedCopyQuestion = QStringLiteral("Удалить журнал?\n\"%1\"");
  // The sizes are read when the file has been saved, not when this callback is made, at which time
  // they are still 0.
  step.onSaved = [&](const QString& name) {
    state.history().AddToJournalHistory(name);
    state.RememberLastJournal({name, sizes.headerSize, headOnly ? 0 : sizes.dataSize});
  };
  StagingSink sink(state, std::move(step));
  static_cast<void>(ReadJournal(state, headOnly, sink, sizes));
}

}  // namespace ctlaccess
