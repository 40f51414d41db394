#pragma once
// Journal files for the programs: a file read whole into a JournalReader with
// a plain Russian message for whatever stops it, and an export written so
// that its target is never left half-written.
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

#include "zarven/journal_export.h"
#include "zarven/journal_reader.h"

namespace zarven {

struct OpenedJournal {
  std::optional<JournalReader> journal;
  QString problem;           // why there is no journal, when there is none
  QString versionText;       // the controller's version text
  QStringList summaryLines;  // the information tab's lines for this header
};

// Reads the journal file `path`. Only a regular file is read (a named pipe
// or a device is refused at once, never waited on); the header must pass the
// journal library's whole check, whose text is the problem otherwise. Bytes
// past the declared data area are not read.
OpenedJournal openJournalFile(const QString& path);

// "65532 записей из 65535": the whole records of a data area cut short, of
// the count the header declares.
QString recordsOfDeclaredText(const JournalReader& journal);

// Writes the export into `target` through a new file of a random name
// beside it, created exclusively and renamed over the target once whole; a
// failure leaves the target as it was. Empty on success, else the problem.
QString writeExportFile(const QString& target, const JournalReader& journal, std::span<const std::size_t> records,
                        const ExportOptions& options);

}  // namespace zarven
