#include "ctlaccess/journal/journal_loading.h"

#include <QFile>
#include <algorithm>
#include <array>

#include "ctlaccess/transfer/transfer.h"
#include "platform/cp1251_qt.h"
#include "platform/regular_file.h"
#include "zarven/journal_format.h"
#include "zarven/zarven.h"

namespace ctlaccess {
namespace {

// The checks of CheckJournalFile on an opened file; on success `start` holds
// the header start and the file is still open, positioned after it.
int32_t checkOpenedJournal(const QString& name, QFile& file, platform::MessageBoxes& boxes, const QString& programPath,
                           std::array<uint8_t, kJournalHeaderStartSize>& start) {
  auto fail = [&](const QString& text, platform::BoxType type, int32_t result) {
    file.close();
    boxes.show(text, programPath, type);
    return result;
  };
  if (platform::openRegularFile(name, file) != platform::FileOpening::Opened) {
    return fail(QStringLiteral(" Не могу открыть файл\n\"%1\"").arg(name), platform::BoxType::Error, 1);
  }
  if (file.size() < kJournalHeaderStartSize) {
    return fail(QStringLiteral(" Файл \"%1\"\nмаловат для журнала!").arg(name), platform::BoxType::Warning, 1);
  }
  const qint64 read = file.read(reinterpret_cast<char*>(start.data()), kJournalHeaderStartSize);
  if (read != kJournalHeaderStartSize) {
    return fail(QStringLiteral(" Не могу прочитать файл\n\"%1\"").arg(name), platform::BoxType::Error, 1);
  }
  const int32_t result = _zj_ChkHeadStart(start.data(), static_cast<uint32_t>(read), nullptr);
  if (result != 0) {
    return fail(QStringLiteral(" %1\n\n Файл \"%2\"").arg(platform::fromCp1251(_zj_Err2str(result)), name),
                platform::BoxType::Warning, result);
  }
  return 0;
}

}  // namespace

int32_t CheckJournalFile(const QString& name, platform::MessageBoxes& boxes, const QString& programPath) {
  QFile file;
  std::array<uint8_t, kJournalHeaderStartSize> start{};
  return checkOpenedJournal(name, file, boxes, programPath, start);
}

std::optional<QByteArray> ReadJournalFileHeader(const QString& name, platform::MessageBoxes& boxes,
                                                const QString& programPath) {
  QFile file;
  std::array<uint8_t, kJournalHeaderStartSize> start{};
  if (checkOpenedJournal(name, file, boxes, programPath, start) != 0) return std::nullopt;
  // The start passed the check, so its length is one a header can have.
  zarven::HeaderStart figures;
  (void)zarven::checkHeaderStart(start, figures);
  QByteArray header(reinterpret_cast<const char*>(start.data()), kJournalHeaderStartSize);
  const qint64 rest = std::min<qint64>(figures.headerLength, file.size()) - kJournalHeaderStartSize;
  if (rest > 0) header += file.read(rest);
  return header;
}

int LoadJournalFile(const QString& name, JournalHistory& history, platform::MessageBoxes& boxes,
                    const QString& programPath) {
  if (CheckJournalFile(name, boxes, programPath) != 0) return 1;
  history.AddToJournalHistory(name);
  return 0;
}

int LoadChosenJournalFile(ProgramState& state) {
  const auto name = Transfer(state).AskOpenFileName(QStringLiteral("Открыть журнал"), kFileNameRoom);
  if (!name) return 1;
  return LoadJournalFile(*name, state.history, state.boxes(), state.names.ProgramPath);
}

}  // namespace ctlaccess
