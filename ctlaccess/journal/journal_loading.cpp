#include "ctlaccess/journal/journal_loading.h"

#include <QFile>
#include <array>

#include "ctlaccess/transfer/transfer.h"
#include "platform/cp1251_qt.h"
#include "platform/regular_file.h"
#include "zarven/zarven.h"

namespace ctlaccess {
int32_t CheckJournalFile(const QString& name, platform::MessageBoxes& boxes, const QString& programPath) {
  QFile file;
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
  std::array<uint8_t, kJournalHeaderStartSize> start{};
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
