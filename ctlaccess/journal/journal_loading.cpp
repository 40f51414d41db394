/*
 * Decides whether a file can be loaded as a journal and reads its header for a summary. The checks
 * live in one helper, which reports a fault without showing anything; CheckJournalFile turns that
 * fault into a message box and a code, while ReadJournalFileHeader passes it to its caller.
 * Loading builds on CheckJournalFile and adds the name to the history only after the file has
 * passed.
 */
#include "ctlaccess/journal/journal_loading.h"

#include <QFile>
#include <algorithm>
#include <array>

#include "ctlaccess/transfer/save_step.h"
#include "platform/cp1251_qt.h"
#include "platform/regular_file.h"
#include "zarven/journal_format.h"
#include "zarven/zarven.h"

namespace ctlaccess {
namespace {

using Fault = JournalFileProblem::Fault;

// The checks of CheckJournalFile on an opened file; on success `start` holds
// the header start and the file is still open, positioned after it.
platform::Expected<platform::Done, JournalFileProblem> checkOpenedJournal(
    const QString& name, QFile& file, std::array<uint8_t, kJournalHeaderStartSize>& start) {
  if (platform::openRegularFile(name, file) != platform::FileOpening::Opened) {
    return JournalFileProblem{Fault::CannotOpen, 0};
  }
  // Testing the size before the read tells a short file from a failed read: 83 bytes give
  // TooSmall, while 84 go on to be read.
  if (file.size() < kJournalHeaderStartSize) return JournalFileProblem{Fault::TooSmall, 0};
  const qint64 read = file.read(reinterpret_cast<char*>(start.data()), kJournalHeaderStartSize);
  if (read != kJournalHeaderStartSize) return JournalFileProblem{Fault::CannotRead, 0};
  const int32_t result = _zj_ChkHeadStart(start.data(), static_cast<uint32_t>(read), nullptr);
  if (result != 0) return JournalFileProblem{Fault::Refused, result};
  return platform::Done{};
}

}  // namespace

QString JournalFileProblemText(const JournalFileProblem& problem, const QString& name) {
  switch (problem.fault) {
    case Fault::CannotOpen: return QStringLiteral(" Не могу открыть файл\n\"%1\"").arg(name);
    case Fault::TooSmall: return QStringLiteral(" Файл \"%1\"\nмаловат для журнала!").arg(name);
    case Fault::CannotRead: return QStringLiteral(" Не могу прочитать файл\n\"%1\"").arg(name);
    case Fault::Refused: break;
  }
  // Only Refused gets here. Its wording comes from the journal library as CP1251 text and has to
  // be converted before it goes into a QString.
  return QStringLiteral(" %1\n\n Файл \"%2\"").arg(platform::fromCp1251(_zj_Err2str(problem.code)), name);
}

int32_t CheckJournalFile(const QString& name, platform::MessageBoxes& boxes, const QString& programPath) {
  QFile file;
  std::array<uint8_t, kJournalHeaderStartSize> start{};
  const auto checked = checkOpenedJournal(name, file, start);
  if (checked) return 0;
  // The file is closed before the box appears, so it is not held open while the user reads the
  // message. On success the QFile closes it when it goes out of scope.
  file.close();
  const JournalFileProblem& problem = checked.failure();
  // A file that could be examined but is no journal earns a warning; one that could not be opened
  // or read is an error.
  const bool warning = problem.fault == Fault::TooSmall || problem.fault == Fault::Refused;
  boxes.show(JournalFileProblemText(problem, name), programPath,
             warning ? platform::BoxType::Warning : platform::BoxType::Error);
  return problem.fault == Fault::Refused ? problem.code : 1;
}

platform::Expected<QByteArray, JournalFileProblem> ReadJournalFileHeader(const QString& name) {
  QFile file;
  std::array<uint8_t, kJournalHeaderStartSize> start{};
  if (auto checked = checkOpenedJournal(name, file, start); !checked) return checked.failure();
  // The start passed the check, so its length is one a header can have.
  zarven::HeaderStart figures;
  (void)zarven::checkHeaderStart(start, figures);
  QByteArray header(reinterpret_cast<const char*>(start.data()), kJournalHeaderStartSize);
  // The first 84 bytes are already in hand. With a declared length of 300, a file of 5300 bytes
  // gives 216 more and one of 200 bytes gives 116; a length of 84 leaves nothing to read.
  const qint64 rest = std::min<qint64>(figures.headerLength, file.size()) - kJournalHeaderStartSize;
  if (rest > 0) header += file.read(rest);
  return header;
}

int LoadJournalFile(const QString& name, JournalHistory& history, platform::MessageBoxes& boxes,
                    const QString& programPath) {
  // The check has already shown its message by the time it returns non-zero, so callers need not
  // report the failure again.
  if (CheckJournalFile(name, boxes, programPath) != 0) return 1;
  history.AddToJournalHistory(name);
  return 0;
}

int LoadChosenJournalFile(ProgramState& state) {
  const auto name = AskOpenFileName(state, QStringLiteral("Открыть журнал"), kFileNameRoom);
  // A cancelled dialog also counts as 1, with the history left as it was.
  if (!name) return 1;
  return LoadJournalFile(*name, state.history(), state.boxes(), state.names().ProgramPath);
}

}  // namespace ctlaccess
