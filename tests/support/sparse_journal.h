#pragma once
// A large journal file made in moments: the header and each record's time
// stamp and values are written where they belong, and the padding after the
// values is left as a hole of the file, so a journal of a gigabyte takes a few
// megabytes of disk and of writing.
#include <QFile>
#include <QString>
#include <functional>

#include "tests/support/journal_writer.h"

namespace testsupport {

// Writes `count` records shaped as `shape` (its variables and record size; its
// own records are not used), record i made by `recordOf(i)`. False when the
// file could not be written.
inline bool writeSparseJournal(const QString& path, const WrittenJournal& shape, std::size_t count,
                               const std::function<WrittenRecord(std::size_t)>& recordOf) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const std::vector<uint8_t> header = JournalWriter::header(shape, count);
  auto put = [&file](const std::vector<uint8_t>& bytes) {
    return file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
  };
  if (!put(header)) return false;
  const qint64 recordSize = JournalWriter::recordSize(shape);
  for (std::size_t i = 0; i < count; ++i) {
    if (!file.seek(static_cast<qint64>(header.size()) + static_cast<qint64>(i) * recordSize) ||
        !put(JournalWriter::recordBytes(shape, recordOf(i)))) {
      return false;
    }
  }
  return file.resize(static_cast<qint64>(header.size()) + static_cast<qint64>(count) * recordSize);
}

}  // namespace testsupport
