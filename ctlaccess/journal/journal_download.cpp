#include "ctlaccess/journal/journal_download.h"

#include "ctlaccess/transfer/transfer.h"

namespace ctlaccess {

JournalStateLook journalStateLook(const LastJournal& last, const LinkContext& context) {
  JournalStateLook look;
  look.fileText = last.LastJournalFile;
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

void SBtnJurLinkClick(ProgramState& state, bool headOnly) {
  RequestTransport& transport = state.transport;
  TransferJob job;
  job.phases.push_back({AreaJournalHeader, 0, QStringLiteral("Чтение заголовка журнала"), {}});
  if (!headOnly) job.phases.push_back({AreaJournalData, 0, QStringLiteral("Чтение данных журнала"), {}});
  uint32_t headerSize = 0;
  uint32_t dataSize = 0;
  job.phases[0].statusText = [&headerSize](uint32_t done) {
    return QStringLiteral("Заголовок %1 [%2]").arg(headerSize).arg(done);
  };
  if (!headOnly) {
    job.phases[1].statusText = [&headerSize, &dataSize](uint32_t done) {
      return QStringLiteral("Заголовок %1, данные %2 [%3]").arg(headerSize).arg(dataSize).arg(done);
    };
  }
  job.requestSizes = [&](std::vector<TransferPhase>& phases) {
    int32_t result = transport.ReadAreaSize(AreaJournalHeader, &headerSize,
                                            QStringLiteral("Чтение размера заголовка журнала"), true);
    if (result == 0 && transport.context().Busy != 0 && !headOnly) {
      result = transport.ReadAreaSize(AreaJournalData, &dataSize, QStringLiteral("Чтение размера данных журнала"), true);
    }
    phases[0].byteCount = headerSize;
    if (!headOnly) phases[1].byteCount = dataSize;
    return result;
  };
  job.finalStatusText = [&](const std::vector<TransferPhase>&) {
    return headOnly ? QStringLiteral("Заголовок %1").arg(headerSize)
                    : QStringLiteral("Заголовок %1, данные %2").arg(headerSize).arg(dataSize);
  };
  job.saveQuestion = QStringLiteral("Записать журнал в файл");
  job.saveDialogTitle = QStringLiteral("Запись журнала в файл");
  job.failedCopyQuestion = QStringLiteral("Удалить журнал?\n\"%1\"");
  job.onSaved = [&](const QString& name) {
    state.history.AddToJournalHistory(name);
    LastJournal& last = state.lastJournal;
    last.LastJournalFile = name;
    last.LastJournalHeaderSize = headerSize;
    last.LastJournalDataSize = headOnly ? 0 : dataSize;
  };
  Transfer(state).RunTransfer(job);
}

}  // namespace ctlaccess
