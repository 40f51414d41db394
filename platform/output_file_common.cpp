// What the output file does alike on every system: its target, its end, and
// beginning with an earlier writing's bytes.
#include "platform/output_file.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/regular_file.h"

namespace platform {

OutputFile::OutputFile(QString target, bool replace)
    : target_(QFileInfo(target).absoluteFilePath()), replace_(replace) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::startWith(const QString& source, uint64_t count) {
  // Copying can only begin in an open file that is still empty, so a call after a partly failed
  // copy is refused.
  if (descriptor_ < 0 || written_ != 0) return false;
  QFile file;
  const FileOpening opening = openRegularFile(source, file);
  if (opening == FileOpening::CannotOpen) return fail(QStringLiteral("cannot read %1").arg(source));
  if (opening != FileOpening::Opened) {
    error_ = QStringLiteral("%1 is no regular file").arg(source);
    return false;
  }
  constexpr qint64 kChunk = 64 * 1024;
  QByteArray chunk;
  while (written_ < count) {
    // A count of 150000 is read as 65536, 65536 and 18928 bytes if each read is full; write()
    // advances written_, which is what ends the loop.
    chunk = file.read(std::min<qint64>(kChunk, static_cast<qint64>(count - written_)));
    // An empty chunk before `count` is reached means the source ended early or could not be read.
    if (chunk.isEmpty()) {
      error_ = QStringLiteral("%1 holds %2 bytes, not %3").arg(source).arg(written_).arg(count);
      return false;
    }
    if (!write(chunk.constData(), static_cast<std::size_t>(chunk.size()))) return false;
  }
  return true;
}

}  // namespace platform
