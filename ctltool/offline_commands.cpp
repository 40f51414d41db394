// The commands that need no controller: a journal file's check and export,
// and where each port leads.
#include "ctltool/offline_commands.h"

#include <QFileInfo>
#include <cstdio>

#include "ctlaccess/journal/journal_loading.h"
#include "ctltool/console_host.h"
#include "ctltool/exit_codes.h"
#include "ctltool/tool_text.h"
#include "link/binding.h"
#include "link/port_settings.h"
#include "platform/cp1251_qt.h"
#include "platform/dynamic_library.h"
#include "platform/file_copy.h"
#include "platform/output_file.h"
#include "platform/program_location.h"
#include "platform/terminal.h"
#include "platform/terminal_text.h"
#include "platform/regular_file.h"
#include "zarven/journal_file.h"
#include "zarven/zarven.h"

namespace ctltool {
namespace {

// The library's messages are bytes in code page 1251, so they are decoded before they join any
// other text.
QString libraryText(int32_t code) { return platform::fromCp1251(_zj_Err2str(code)); }

// Only a refusal carries a code of the journal library; it leaves the switch for the shared return
// at the end, where that code is turned into the library's own words.
QString journalFileProblemText(const ctlaccess::JournalFileProblem& problem, const QString& path) {
  using Fault = ctlaccess::JournalFileProblem::Fault;
  switch (problem.fault) {
    case Fault::CannotOpen: return Text::tr("ctltool: cannot open %1").arg(path);
    case Fault::TooSmall: return Text::tr("ctltool: %1 is too small for a journal").arg(path);
    case Fault::CannotRead: return Text::tr("ctltool: cannot read %1").arg(path);
    case Fault::Refused: break;
  }
  return Text::tr("ctltool: %1: the journal library refuses it: \"%2\"").arg(path, libraryText(problem.code));
}

// RunExport asks for this text when no journal came back. None shares the way out with Refused, so
// that the switch covers each fault and still ends in a text.
QString openedJournalProblemText(const zarven::OpenedJournal& opened, const QString& path) {
  switch (opened.fault) {
    case zarven::JournalFileFault::CannotOpen: return Text::tr("ctltool: cannot open %1: %2").arg(path, opened.reason);
    case zarven::JournalFileFault::Folder: return Text::tr("ctltool: %1 is a folder, not a journal file").arg(path);
    case zarven::JournalFileFault::NotRegular:
      return Text::tr("ctltool: %1 is no regular file (a pipe, device or socket): a journal is read from a file only")
          .arg(path);
    case zarven::JournalFileFault::CannotRead: return Text::tr("ctltool: cannot read %1").arg(path);
    case zarven::JournalFileFault::TooLarge: return Text::tr("ctltool: %1 is too large for the memory").arg(path);
    case zarven::JournalFileFault::Refused:
    case zarven::JournalFileFault::None: break;
  }
  return Text::tr("ctltool: %1: the journal library refuses it: \"%2\"").arg(path, libraryText(opened.code));
}

QString momentText(const std::optional<zarven::RecordTime>& time) {
  return time ? QString::fromStdString(zarven::isoTimeText(*time)) : QString();
}

// Why a range holds no record: the bounds the other way round, or outside
// the times the journal holds.
QString emptyRangeText(const ToolOptions& options, const zarven::JournalReader& journal) {
  // Tested before the journal is looked at, because bounds the other way round hold nothing
  // whatever the journal has: --from 2024-03-02 with --to 2024-03-01, for example.
  if (options.from && options.to && *options.from > *options.to) {
    return Text::tr("ctltool: no record to export: --from %1 lies after --to %2")
        .arg(momentText(options.from), momentText(options.to));
  }
  // This has to come before the last text, which asks for the times of the first and the last
  // record: with a count of 0 there is neither.
  if (journal.recordCount() == 0) return Text::tr("ctltool: no record to export: %1 holds none").arg(options.journalPath);
  // The five values are put in by one call of arg, so a percent sign in the journal's path is not
  // taken for a place to fill.
  return Text::tr("ctltool: no record to export between %1 and %2: %3 holds records from %4 to %5")
      .arg(options.from ? momentText(options.from) : Text::tr("the first"),
           options.to ? momentText(options.to) : Text::tr("the last"), options.journalPath,
           momentText(journal.time(0)), momentText(journal.time(journal.recordCount() - 1)));
}

// A trace holds about three characters a byte of traffic: this is days of a
// busy line, and well within the memory of the computers it runs on.
constexpr qint64 kLargestTrace = qint64{1} << 30;

}  // namespace

// The check has two stages with one kind of failure: reading the header from the file, then having
// the library check those bytes. The library fills the summary in place and returns 0 when it
// accepts the header.
CommandOutcome RunCheck(const ToolOptions& options) {
  const auto bytes = ctlaccess::ReadJournalFileHeader(options.journalPath);
  if (!bytes) return CommandFailure{ExitFileNotWritten, journalFileProblemText(bytes.failure(), options.journalPath)};
  JournalChecked checked{options.journalPath, {}};
  const int32_t check = _zj_ChkHeadStart(reinterpret_cast<const uint8_t*>(bytes->constData()),
                                         static_cast<uint32_t>(bytes->size()), &checked.summary);
  if (check != 0) {
    // The library's code is wrapped as a Refused fault, so that a refusal at this stage reads the
    // same as one met while the header was being read.
    return CommandFailure{ExitFileNotWritten, journalFileProblemText({ctlaccess::JournalFileProblem::Fault::Refused, check},
                                                                     options.journalPath)};
  }
  return checked;
}

// Where each port leads, as the settings file of the link library ctltool
// loads and the run's mapping (--device, --tcp) make it. A device server is
// not reached here, so whether it exists is left open.
CommandOutcome RunPorts(const ToolOptions& options) {
  if (!options.device.isEmpty()) {
    // The mapping travels in the environment variable of the chosen port, so it is set before the
    // library is bound and before the settings are read. It then holds for the rest of the
    // process.
    qputenv(linklib::overrideVariable(options.port).constData(), QFile::encodeName(options.device));
  }
  ConsoleBoxes boxes;
  linklib::BoundLinkLibrary library;
  if (linklib::BindLinkLibrary(library, linklib::BindingHost{platform::currentProgram(), &boxes}) != 0) {
    return CommandFailure{ExitLinkNotOpened, Text::tr("ctltool: the link library cannot be used")};
  }
  // The folder is found from the address of a function in the library that was bound. The settings
  // thus come from beside the library in use, which need not be the program's own folder.
  const QString folder = platform::moduleFolder(reinterpret_cast<const void*>(library.functions.request));
  PortsListed listed{linklib::settingsFilePath(folder), {}};
  for (int port = 0; port < linklib::kPortCount; ++port) {
    const linklib::PortSettings settings = linklib::effectiveSettings(folder, port);
    const bool serial = settings.kind == linklib::LinkKind::Serial;
    // The last field has three states: the device exists, it does not, or, for a link that is not
    // serial, no answer at all.
    listed.ports.push_back({linklib::portName(port), settings.linkAddress(),
                            serial ? std::optional<bool>(QFileInfo::exists(settings.device)) : std::nullopt});
  }
  return listed;
}

CommandOutcome RunExport(const ToolOptions& options) {
  // "-" is standard output, as it is without -o.
  const QString target = options.outputPath == u"-" ? QString() : options.outputPath;
  // The target is examined before the journal is opened, so a refused one costs no reading.
  // Standard output, an empty target here, has nothing to refuse.
  if (const QString refused = target.isEmpty() ? QString() : OutputTargetProblem(target, options.force);
      !refused.isEmpty()) {
    return CommandFailure{ExitFileNotWritten, refused};
  }
  const zarven::OpenedJournal opened = zarven::openJournalFile(options.journalPath);
  if (!opened.journal) return CommandFailure{ExitFileNotWritten, openedJournalProblemText(opened, options.journalPath)};
  const zarven::JournalReader& journal = *opened.journal;
  const zarven::TimeBounds bounds{options.from, options.to};
  zarven::ExportResult result;
  if (target.isEmpty()) {
    // A journal's names could move a terminal's cursor or set its title.
    const bool terminal = platform::isTerminal(platform::StandardStream::Output);
    // The exporter hands over the text piece by piece, and a piece counts as written only if
    // fwrite took all of it. On a terminal the length compared is that of the converted text,
    // which can differ from the piece's. A pipe or a redirected file gets the bytes unchanged.
    result = zarven::exportWithin(journal, bounds, options.exportFormat, [terminal](std::string_view piece) {
      if (terminal) {
        const std::string safe = platform::terminalLines(piece);
        return std::fwrite(safe.data(), 1, safe.size(), stdout) == safe.size();
      }
      return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
    // The stream is buffered, so a full disk may show only at the flush; without this test a
    // truncated export would pass as done.
    if (result.failure == zarven::ExportFailure::Write || std::fflush(stdout) != 0) {
      return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: cannot write to standard output")};
    }
  } else {
    platform::OutputFile file(target, options.force ? platform::Replacing::Allowed : platform::Replacing::Refused);
    // Holds the first failure of opening, writing or committing. Each later step runs only while
    // it is empty, so the first cause is the one reported.
    std::optional<platform::Problem> problem;
    if (auto created = file.open(); !created) problem = created.failure();
    if (!problem) {
      result = zarven::exportWithin(journal, bounds, options.exportFormat, [&file, &problem](std::string_view piece) {
        auto written = file.write(piece.data(), piece.size());
        // The exporter learns only that the write failed; the reason is kept here for the message.
        if (!written) problem = written.failure();
        return written.ok();
      });
    }
    // A journal that could not be read to its end leaves the target as it was.
    if (!problem && result.ok()) {
      if (auto committed = file.commit(); !committed) problem = committed.failure();
    }
    if (problem) return CommandFailure{ExitFileNotWritten, QStringLiteral("ctltool: %1").arg(FileProblemText(*problem))};
  }
  if (result.failure == zarven::ExportFailure::Read) {
    return CommandFailure{ExitFileNotWritten,
                          Text::tr("ctltool: %1: cannot read the journal to its end").arg(options.journalPath)};
  }
  RecordsExported exported{result.recordsWritten, ExitDone, {}};
  // A cut journal is still a result, not a failure: its records are out, and the exit code and the
  // problem go along with them. With 500 records declared and 320 present, the text says 320 of
  // 500. This is tested before the empty range, so a cut journal is reported as cut even when no
  // record fell within the bounds.
  if (journal.cutShort()) {
    exported.exitCode = ExitFileNotWritten;
    exported.problem = Text::tr("ctltool: %1: data cut short, %2 of %3 records exported")
                           .arg(options.journalPath)
                           .arg(journal.recordCount())
                           .arg(journal.declaredRecordCount());
  } else if (result.rangeEmpty() && (options.from || options.to)) {
    // Reached only when a bound was given. A journal without records, exported without bounds,
    // ends with ExitDone.
    exported.exitCode = ExitNothingExported;
    exported.problem = emptyRangeText(options, journal);
  }
  return exported;
}

CommandOutcome RunTrace(const ToolOptions& options) {
  const QString& path = options.tracePath;
  QFile file;
  // On Opened the file is left open for the size check and the read below; each other result ends
  // the command with its own text.
  switch (platform::openRegularFile(path, file)) {
    case platform::FileOpening::Opened: break;
    case platform::FileOpening::Folder:
      return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: %1 is a folder, not a trace").arg(path)};
    case platform::FileOpening::NotRegular:
      return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: %1 is no regular file: a trace is read from a file only").arg(path)};
    case platform::FileOpening::CannotOpen:
      return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: cannot open %1").arg(path)};
  }
  if (file.size() > kLargestTrace) {
    return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: %1 is too large for a trace").arg(path)};
  }
  // The read is bounded as well as the size, since a trace still being written can grow between
  // the two steps. An empty result can mean an empty file or a failed read, and only the file's
  // error state tells them apart.
  const QByteArray text = file.read(kLargestTrace);
  if (file.error() != QFileDevice::NoError) return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: cannot read %1").arg(path)};
  return TraceSummarised{path, linklib::SummariseTrace(text)};
}

}  // namespace ctltool
