#include "zarven/journal_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/cp1251_qt.h"
#include "platform/regular_file.h"
#include "zarven/header_summary.h"
#include "zarven/zarven.h"

namespace zarven {
namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString libraryText(int32_t code) { return platform::fromCp1251(_zj_Err2str(code)); }

// An open journal file; its length is the one it had when opened.
class FileBytes final : public JournalBytes {
 public:
  explicit FileBytes(std::unique_ptr<QFile> file) : file_(std::move(file)), size_(std::max<qint64>(file_->size(), 0)) {}
  uint64_t size() const override { return static_cast<uint64_t>(size_); }
  std::size_t readAt(uint64_t offset, std::span<uint8_t> into) override {
    if (!file_->seek(static_cast<qint64>(offset))) return 0;
    const qint64 read = file_->read(reinterpret_cast<char*>(into.data()), static_cast<qint64>(into.size()));
    return read > 0 ? static_cast<std::size_t>(read) : 0;
  }

 private:
  std::unique_ptr<QFile> file_;
  qint64 size_;
};

OpenedJournal readJournal(const QString& path, std::unique_ptr<QFile> file) {
  auto refuse = [&](int32_t code) {
    return OpenedJournal{std::nullopt, QStringLiteral("%1\n\nФайл \"%2\"").arg(libraryText(code), path), {}, {}};
  };
  auto bytes = std::make_unique<FileBytes>(std::move(file));
  // The header start first: it declares how long the header is.
  std::vector<uint8_t> header(static_cast<std::size_t>(std::min<uint64_t>(bytes->size(), layout::kStartSize)));
  header.resize(bytes->readFully(0, header));
  HeaderStart start;
  if (const int32_t code = checkHeaderStart(header, start); code != ZJ_OK) return refuse(code);
  // The library's own check and summary of the whole header, read through
  // the same open file as the records.
  header.resize(static_cast<std::size_t>(std::min<uint64_t>(bytes->size(), start.headerLength)));
  header.resize(layout::kStartSize +
                bytes->readFully(layout::kStartSize, std::span(header).subspan(layout::kStartSize)));
  JournalHeaderInfo summary{};
  if (const int32_t code = _zj_ChkHeadStart(header.data(), static_cast<uint32_t>(header.size()), &summary);
      code != ZJ_OK) {
    return refuse(code);
  }
  int32_t code = ZJ_OK;
  OpenedJournal opened;
  opened.journal = JournalReader::open(std::move(bytes), code);
  if (!opened.journal) return refuse(code);
  opened.versionText = HeaderVersionText(summary);
  opened.summaryLines = HeaderSummaryLines(summary);
  return opened;
}

}  // namespace

OpenedJournal openJournalFile(const QString& path) {
  auto file = std::make_unique<QFile>();
  switch (platform::openRegularFile(path, *file)) {
    case platform::FileOpening::Opened: break;
    case platform::FileOpening::CannotOpen: {
      const int reason = errno;
      return {std::nullopt, QStringLiteral("Не могу открыть файл\n\"%1\"\n(%2)").arg(path, systemReason(reason)), {}, {}};
    }
    case platform::FileOpening::Folder:
      return {std::nullopt, QStringLiteral("\"%1\" — папка, а не файл журнала").arg(path), {}, {}};
    case platform::FileOpening::NotRegular:
      return {std::nullopt,
              QStringLiteral("\"%1\" — не обычный файл (канал, устройство или сокет): журнал читается только из файла")
                  .arg(path),
              {},
              {}};
  }
  try {
    return readJournal(path, std::move(file));
  } catch (const std::bad_alloc&) {
    return {std::nullopt, QStringLiteral("Файл \"%1\" слишком велик: не хватает памяти").arg(path), {}, {}};
  }
}

QString recordsOfDeclaredText(const JournalReader& journal) {
  return QStringLiteral("%1 записей из %2").arg(journal.recordCount()).arg(journal.declaredRecordCount());
}

ExportWriting writeExportFile(const QString& target, const std::function<ExportResult(const ExportSink&)>& write) {
  ExportWriting writing;
  QSaveFile out(target);
  // Unbuffered: a failing write (a full disk) must reach QSaveFile, which then
  // refuses to commit.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    writing.result.failure = ExportFailure::Write;
    writing.problem = QStringLiteral("Не могу создать файл рядом с \"%1\"\n(%2)").arg(target, out.errorString());
    return writing;
  }
  writing.result = write([&out](std::string_view piece) {
    return out.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
  });
  switch (writing.result.failure) {
    case ExportFailure::None:
      if (!out.commit())
        writing.problem = QStringLiteral("Не могу записать файл \"%1\"\n(%2)").arg(target, out.errorString());
      break;
    case ExportFailure::Read:
      out.cancelWriting();
      writing.problem = QStringLiteral(
                            "Файл журнала не читается до конца (обрезан или удалён во время экспорта): "
                            "\"%1\" не записан")
                            .arg(target);
      break;
    case ExportFailure::Write:
      writing.problem = QStringLiteral("Не могу записать файл \"%1\"\n(%2)").arg(target, out.errorString());
      out.cancelWriting();
      break;
  }
  return writing;
}

}  // namespace zarven
