#pragma once
// Journal files for the programs: a file opened into a JournalReader, which
// reads it a window at a time, with a plain Russian message for whatever
// stops it, and an export written so that its target is never left
// half-written.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "zarven/journal_export.h"
#include "zarven/journal_reader.h"

namespace zarven {

struct OpenedJournal {
  std::optional<JournalReader> journal;
  QString problem;           // why there is no journal, when there is none
  QString versionText;       // the controller's version text
  QStringList summaryLines;  // the information tab's lines for this header
};

// Opens the journal file `path`. Only a regular file is read (a named pipe
// or a device is refused at once, never waited on); the header must pass the
// journal library's whole check, whose text is the problem otherwise. The
// records are read as they are asked for; the file stays open while the
// journal lives. Bytes past the declared data area are not read.
OpenedJournal openJournalFile(const QString& path);

// "65532 записей из 65535": the whole records of a data area cut short, of
// the count the header declares.
QString recordsOfDeclaredText(const JournalReader& journal);

struct ExportWriting {
  ExportResult result;
  QString problem;  // empty when the file was written whole
};

// Writes what `write` hands its sink (one of the exports of journal_export.h)
// into `target` through a new file of a random name beside it, created
// exclusively and renamed over the target once whole; a failure leaves the
// target as it was.
ExportWriting writeExportFile(const QString& target, const std::function<ExportResult(const ExportSink&)>& write);

}  // namespace zarven
