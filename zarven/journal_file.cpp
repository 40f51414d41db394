#include "zarven/journal_file.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/cp1251_qt.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"
#include "zarven/header_summary.h"
#include "zarven/zarven.h"

namespace zarven {
namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Reads `count` bytes from the file's current position; false on a short read.
bool readBytes(QFile& file, std::vector<uint8_t>& bytes, std::size_t count) {
  const std::size_t at = bytes.size();
  bytes.resize(at + count);
  std::size_t done = 0;
  while (done < count) {
    const qint64 read =
        file.read(reinterpret_cast<char*>(bytes.data() + at + done), static_cast<qint64>(count - done));
    if (read <= 0) break;
    done += static_cast<std::size_t>(read);
  }
  bytes.resize(at + done);
  return done == count;
}

QString libraryText(int32_t code) { return platform::fromCp1251(_zj_Err2str(code)); }

OpenedJournal readJournal(const QString& path, QFile& file) {
  OpenedJournal opened;
  auto refuse = [&](const QString& text, JournalFileFault fault, int32_t code = 0) {
    opened.problem = text;
    opened.fault = fault;
    opened.code = code;
    return opened;
  };
  // The header start first: it declares how much more there is to read.
  const auto available = static_cast<uint64_t>(std::max<qint64>(file.size(), 0));
  std::vector<uint8_t> bytes;
  if (!readBytes(file, bytes, static_cast<std::size_t>(std::min<uint64_t>(available, layout::kStartSize)))) {
    return refuse(QStringLiteral("Не могу прочитать файл\n\"%1\"").arg(path), JournalFileFault::CannotRead);
  }
  HeaderStart start;
  if (const int32_t code = checkHeaderStart(bytes, start); code != ZJ_OK) {
    return refuse(QStringLiteral("%1\n\nФайл \"%2\"").arg(libraryText(code), path), JournalFileFault::Refused, code);
  }
  const uint64_t declared = uint64_t{start.headerLength} + start.dataLength;
  const uint64_t wanted = std::min(available, declared);
  if (wanted > bytes.size() && !readBytes(file, bytes, static_cast<std::size_t>(wanted - bytes.size()))) {
    return refuse(QStringLiteral("Не могу прочитать файл\n\"%1\"").arg(path), JournalFileFault::CannotRead);
  }
  // The library's own check and summary of the whole header.
  JournalHeaderInfo summary{};
  const auto headerBytes = static_cast<uint32_t>(std::min<std::size_t>(bytes.size(), start.headerLength));
  if (const int32_t code = _zj_ChkHeadStart(bytes.data(), headerBytes, &summary); code != ZJ_OK) {
    return refuse(QStringLiteral("%1\n\nФайл \"%2\"").arg(libraryText(code), path), JournalFileFault::Refused, code);
  }
  int32_t code = ZJ_OK;
  opened.journal = JournalReader::read(std::move(bytes), code);
  if (!opened.journal) {
    return refuse(QStringLiteral("%1\n\nФайл \"%2\"").arg(libraryText(code), path), JournalFileFault::Refused, code);
  }
  opened.versionText = HeaderVersionText(summary);
  opened.summaryLines = HeaderSummaryLines(summary);
  return opened;
}

}  // namespace

OpenedJournal openJournalFile(const QString& path) {
  QFile file;
  switch (platform::openRegularFile(path, file)) {
    case platform::FileOpening::Opened: break;
    case platform::FileOpening::CannotOpen: {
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
  try {
    return readJournal(path, file);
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

platform::Expected<platform::Done> writeExportFile(const QString& target, const JournalReader& journal,
                                                   std::span<const std::size_t> records, const ExportOptions& options) {
  auto failed = [&target](const platform::Problem& problem) {
    return platform::Problem{QStringLiteral("Не могу записать файл \"%1\"\n(%2)").arg(target, problem.reason), problem.reason};
  };
  platform::OutputFile out(target, platform::Replacing::Allowed);
  if (const auto opened = out.open(); !opened) {
    const QString reason = opened.failure().reason;
    return platform::Problem{QStringLiteral("Не могу создать файл рядом с \"%1\"\n(%2)").arg(target, reason), reason};
  }
  std::optional<platform::Problem> problem;
  const bool written = exportRecords(journal, records, options, [&out, &problem](std::string_view piece) {
    const auto pieceWritten = out.write(piece.data(), piece.size());
    if (!pieceWritten) problem = pieceWritten.failure();
    return pieceWritten.ok();
  });
  if (!written) return failed(problem.value_or(platform::Problem{}));
  if (const auto committed = out.commit(); !committed) return failed(committed.failure());
  return platform::Done{};
}

}  // namespace zarven
