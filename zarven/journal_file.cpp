#include "zarven/journal_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/cp1251_qt.h"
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
  auto refuse = [&](const QString& text) {
    opened.problem = text;
    return opened;
  };
  // The header start first: it declares how much more there is to read.
  const auto available = static_cast<uint64_t>(std::max<qint64>(file.size(), 0));
  std::vector<uint8_t> bytes;
  if (!readBytes(file, bytes, static_cast<std::size_t>(std::min<uint64_t>(available, layout::kStartSize)))) {
    return refuse(QStringLiteral("Не могу прочитать файл\n\"%1\"").arg(path));
  }
  HeaderStart start;
  if (const int32_t code = checkHeaderStart(bytes, start); code != ZJ_OK) {
    return refuse(QStringLiteral("%1\n\nФайл \"%2\"").arg(libraryText(code), path));
  }
  const uint64_t declared = uint64_t{start.headerLength} + start.dataLength;
  const uint64_t wanted = std::min(available, declared);
  if (wanted > bytes.size() && !readBytes(file, bytes, static_cast<std::size_t>(wanted - bytes.size()))) {
    return refuse(QStringLiteral("Не могу прочитать файл\n\"%1\"").arg(path));
  }
  // The library's own check and summary of the whole header.
  JournalHeaderInfo summary{};
  const auto headerBytes = static_cast<uint32_t>(std::min<std::size_t>(bytes.size(), start.headerLength));
  if (const int32_t code = _zj_ChkHeadStart(bytes.data(), headerBytes, &summary); code != ZJ_OK) {
    return refuse(QStringLiteral("%1\n\nФайл \"%2\"").arg(libraryText(code), path));
  }
  int32_t code = ZJ_OK;
  opened.journal = JournalReader::read(std::move(bytes), code);
  if (!opened.journal) return refuse(QStringLiteral("%1\n\nФайл \"%2\"").arg(libraryText(code), path));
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
    return readJournal(path, file);
  } catch (const std::bad_alloc&) {
    return {std::nullopt, QStringLiteral("Файл \"%1\" слишком велик: не хватает памяти").arg(path), {}, {}};
  }
}

QString recordsOfDeclaredText(const JournalReader& journal) {
  return QStringLiteral("%1 записей из %2").arg(journal.recordCount()).arg(journal.declaredRecordCount());
}

QString writeExportFile(const QString& target, const JournalReader& journal, std::span<const std::size_t> records,
                        const ExportOptions& options) {
  QSaveFile out(target);
  // Unbuffered: a failing write (a full disk) must reach QSaveFile, which then
  // refuses to commit.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    return QStringLiteral("Не могу создать файл рядом с \"%1\"\n(%2)").arg(target, out.errorString());
  }
  const bool written = exportRecords(journal, records, options, [&out](std::string_view piece) {
    return out.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
  });
  if (!written) {
    const QString reason = out.errorString();
    out.cancelWriting();
    return QStringLiteral("Не могу записать файл \"%1\"\n(%2)").arg(target, reason);
  }
  if (!out.commit()) return QStringLiteral("Не могу записать файл \"%1\"\n(%2)").arg(target, out.errorString());
  return {};
}

}  // namespace zarven
