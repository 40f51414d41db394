#pragma once
// Journal files for the programs: a file opened into a JournalReader, which
// reads it a window at a time, with a plain Russian message for whatever
// stops it, and an export written so that its target is never left
// half-written.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/expected.h"
#include "zarven/journal_export.h"
#include "zarven/journal_reader.h"

namespace zarven {

// Why a journal file could not be read, for a program to say in its words.
enum class JournalFileFault { None, CannotOpen, Folder, NotRegular, CannotRead, Refused, TooLarge };

struct OpenedJournal {
  std::optional<JournalReader> journal;
  QString problem;           // why there is no journal, when there is none
  JournalFileFault fault = JournalFileFault::None;
  QString reason;            // CannotOpen: the system's words
  int32_t code = 0;          // Refused: the journal library's code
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

// Writes what `write` hands its sink (one of the exports of journal_export.h)
// into `target` whole (platform/output_file.h): a failure leaves the target as
// it was. The export's result, or the problem in the viewer's words; its fault
// is CannotRead when the journal could not be read to its end.
platform::Expected<ExportResult> writeExportFile(const QString& target,
                                                 const std::function<ExportResult(const ExportSink&)>& write);

}  // namespace zarven
