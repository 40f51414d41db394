/*
 * Opens journal files for reading and writes exports to disk, turning failures into Russian
 * messages with a fault code. openJournalFile sorts out what the path is, then readJournal checks
 * the header in two steps and hands the open file, wrapped in FileBytes, to a JournalReader that
 * owns it from then on. In the other direction, writeExportFile gives the caller's export a sink
 * over an output file and commits that file only after the export has reported success.
 */
#include "zarven/journal_file.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "platform/cp1251_qt.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"
#include "zarven/header_summary.h"
#include "zarven/zarven.h"

namespace zarven {
namespace {

// strerror answers in the encoding of the C locale, hence the local 8-bit decoding.
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString libraryText(int32_t code) { return platform::fromCp1251(_zj_Err2str(code)); }

// An open journal file; its length is the one it had when opened.
class FileBytes final : public JournalBytes {
 public:
  // Members are initialised in the order they are declared, so file_ already holds the file when
  // size_ asks for its length. A negative length counts as 0.
  explicit FileBytes(std::unique_ptr<QFile> file) : file_(std::move(file)), size_(std::max<qint64>(file_->size(), 0)) {}
  uint64_t size() const override { return static_cast<uint64_t>(size_); }
  // Seeks on each call, so reads may come in any order. A failed seek, a read error (-1) and the
  // end of the file all come back as 0 bytes.
  std::size_t readAt(uint64_t offset, std::span<uint8_t> into) override {
    if (!file_->seek(static_cast<qint64>(offset))) return 0;
    const qint64 read = file_->read(reinterpret_cast<char*>(into.data()), static_cast<qint64>(into.size()));
    return read > 0 ? static_cast<std::size_t>(read) : 0;
  }

 private:
  std::unique_ptr<QFile> file_;
  qint64 size_;
};

// Expects `file` to be open already; `path` serves only the messages. The header is checked before
// the reader is made, and the texts are filled in last, so a refused journal carries none.
OpenedJournal readJournal(const QString& path, std::unique_ptr<QFile> file) {
  OpenedJournal opened;
  // Moves `opened` out, so a call to this must be the function's last step, as in `return
  // refuse(code)`.
  auto refuse = [&](int32_t code) {
    // Both texts go into one arg call, which substitutes them in a single pass: a "%2" inside the
    // library's text or a "%1" in the path stays as it is.
    opened.problem = QStringLiteral("%1\n\nФайл \"%2\"").arg(libraryText(code), path);
    opened.fault = JournalFileFault::Refused;
    opened.code = code;
    return std::move(opened);
  };
  auto bytes = std::make_unique<FileBytes>(std::move(file));
  // The header start first: it declares how long the header is.
  std::vector<uint8_t> header(static_cast<std::size_t>(std::min<uint64_t>(bytes->size(), layout::kStartSize)));
  // Shrinks to the bytes that really arrived, so an empty or short file reaches the check with its
  // true length.
  header.resize(bytes->readFully(0, header));
  HeaderStart start;
  if (const int32_t code = checkHeaderStart(header, start); code != ZJ_OK) return refuse(code);
  // The library's own check and summary of the whole header, read through
  // the same open file as the records.
  header.resize(static_cast<std::size_t>(std::min<uint64_t>(bytes->size(), start.headerLength)));
  // The first 84 bytes are kept and only the rest is read: with 2 variables the header is 252 + 2
  // * 36 + 4 = 328 bytes, so 244 more. The accepted start ensures at least 84 bytes here, which
  // subspan needs, and ties the length to a 16-bit variable count, so the buffer stays below 2.4
  // MB.
  header.resize(layout::kStartSize +
                bytes->readFully(layout::kStartSize, std::span(header).subspan(layout::kStartSize)));
  JournalHeaderInfo summary{};
  if (const int32_t code = _zj_ChkHeadStart(header.data(), static_cast<uint32_t>(header.size()), &summary);
      code != ZJ_OK) {
    return refuse(code);
  }
  int32_t code = ZJ_OK;
  // The reader takes over the bytes and with them the open file; when it comes back empty, `code`
  // says why.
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
      // errno is turned into text first, since later calls may overwrite it.
      const QString reason = systemReason(errno);
      OpenedJournal opened;
      opened.problem = QStringLiteral("Не могу открыть файл\n\"%1\"\n(%2)").arg(path, reason);
      opened.fault = JournalFileFault::CannotOpen;
      opened.reason = reason;
      return opened;
    }
    case platform::FileOpening::Folder: {
      OpenedJournal opened;
      opened.problem = QStringLiteral("\"%1\" — папка, а не файл журнала").arg(path);
      opened.fault = JournalFileFault::Folder;
      return opened;
    }
    case platform::FileOpening::NotRegular: {
      OpenedJournal opened;
      opened.problem =
          QStringLiteral("\"%1\" — не обычный файл (канал, устройство или сокет): журнал читается только из файла")
              .arg(path);
      opened.fault = JournalFileFault::NotRegular;
      return opened;
    }
  }
  // Unwinding destroys the moved file and any partial result, so a new OpenedJournal is built for
  // the message.
  try {
    return readJournal(path, std::move(file));
  } catch (const std::bad_alloc&) {
    OpenedJournal opened;
    opened.problem = QStringLiteral("Файл \"%1\" слишком велик: не хватает памяти").arg(path);
    opened.fault = JournalFileFault::TooLarge;
    return opened;
  }
}

QString recordsOfDeclaredText(const JournalReader& journal) {
  return QStringLiteral("%1 записей из %2").arg(journal.recordCount()).arg(journal.declaredRecordCount());
}

// Every return before the commit leaves `out` uncommitted, which is what keeps the target
// unchanged on failure.
platform::Expected<ExportResult> writeExportFile(const QString& target,
                                                 const std::function<ExportResult(const ExportSink&)>& write) {
  // Keeps the cause's own reason beside the full message, so a caller can show either.
  auto told = [&target](const QString& text, const platform::Problem& cause, platform::FileFault fault) {
    platform::Problem problem{text, cause.reason};
    problem.fault = fault;
    problem.path = target;
    return problem;
  };
  // Reports CannotWrite whatever fault the cause carried, unlike a failed open, which passes its
  // own on.
  auto notWritten = [&](const platform::Problem& cause) {
    return told(QStringLiteral("Не могу записать файл \"%1\"\n(%2)").arg(target, cause.reason), cause,
                platform::FileFault::CannotWrite);
  };
  platform::OutputFile out(target, platform::Replacing::Allowed);
  if (const auto opened = out.open(); !opened) {
    return told(QStringLiteral("Не могу создать файл рядом с \"%1\"\n(%2)").arg(target, opened.failure().reason),
                opened.failure(), opened.failure().fault);
  }
  // The sink can only answer true or false, so the details of a failed write leave the lambda
  // through this variable.
  std::optional<platform::Problem> problem;
  const ExportResult result = write([&out, &problem](std::string_view piece) {
    const auto written = out.write(piece.data(), piece.size());
    if (!written) problem = written.failure();
    return written.ok();
  });
  switch (result.failure) {
    case ExportFailure::None: break;
    case ExportFailure::Read:
      return told(QStringLiteral("Файл журнала не читается до конца (обрезан или удалён во время экспорта): "
                                 "\"%1\" не записан")
                      .arg(target),
                  {}, platform::FileFault::CannotRead);
    case ExportFailure::Write: return notWritten(problem.value_or(platform::Problem{}));
  }
  // Committing can fail even after every piece was accepted, so the result is returned only once
  // it succeeds.
  if (const auto committed = out.commit(); !committed) return notWritten(committed.failure());
  return result;
}

}  // namespace zarven
