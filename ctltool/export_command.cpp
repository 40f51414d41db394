/*
 * Exports the records of a journal file to standard output or to a file, without a link to a
 * controller. RunExport has parseExport turn the arguments into an ExportRequest, opens the
 * journal, and passes its reader with the bounds and the format to zarven::exportWithin, which
 * hands the text on piece by piece. Problems go to standard error, so they don't mix with exported
 * data on standard output. Bad arguments and a taken output name end the run before the journal is
 * opened.
 */
#include "ctltool/export_command.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <optional>

#include "ctltool/console_host.h"
#include "ctltool/tool_options.h"
#include "zarven/journal_file.h"

namespace ctltool {
namespace {

struct ExportRequest {
  QString journalPath;
  QString outputPath;  // empty: standard output
  bool force = false;
  zarven::TimeBounds bounds;
  zarven::ExportOptions format;
};

// "YYYY-MM-DD hh:mm:ss[.mmm]", or with 'T' between date and time as the
// export writes it; only a moment of the calendar.
std::optional<zarven::RecordTime> exportBound(const QString& text) {
  // Static, so the pattern is compiled once and serves both --from and --to.
  static const QRegularExpression moment(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{3}))?$"));
  const QRegularExpressionMatch match = moment.match(text);
  if (!match.hasMatch()) return std::nullopt;
  // Each of these groups holds two digits, 99 at most, so the cast to eight bits loses nothing.
  auto field = [&match](int index) { return static_cast<uint8_t>(match.captured(index).toUInt()); };
  // Group 7 is empty when no milliseconds are given, and toUInt makes 0 of it: "2024-05-01
  // 10:00:00" means 10:00:00.000.
  const zarven::RecordTime time{static_cast<uint16_t>(match.captured(1).toUInt()), field(2), field(3), field(4),
                                field(5), field(6), static_cast<uint16_t>(match.captured(7).toUInt())};
  // The pattern checks digits only: "2024-02-30 00:00:00" matches it and is turned down here.
  if (!zarven::isCalendarTime(time)) return std::nullopt;
  return time;
}

// The request, or the problem with the arguments.
std::optional<ExportRequest> parseExport(const QStringList& arguments, QString& problem) {
  ExportRequest request;
  QStringList positional;
  for (qsizetype index = 0; index < arguments.size(); ++index) {
    const QString& argument = arguments[index];
    if (argument == u"--force") {
      request.force = true;
    } else if (argument == u"--excel") {
      request.format.excel = true;
    } else if (argument == u"-o" || argument == u"--from" || argument == u"--to" || argument == u"--format") {
      if (index + 1 >= arguments.size()) {
        problem = QStringLiteral("option %1 needs a value").arg(argument);
        return std::nullopt;
      }
      // The next argument is the value whatever it starts with, so "--from --to" fails as a bad
      // date. Moving index on keeps the value from being read again as an option.
      const QString value = arguments[++index];
      if (argument == u"-o") {
        request.outputPath = value;
        // An empty outputPath stands for standard output, so an empty name must not get through as
        // one.
        if (value.isEmpty()) {
          problem = QStringLiteral("option -o needs a file name");
          return std::nullopt;
        }
      } else if (argument == u"--format") {
        if (value != u"csv" && value != u"jsonl") {
          problem = QStringLiteral("--format takes csv or jsonl, not \"%1\"").arg(value);
          return std::nullopt;
        }
        request.format.format = value == u"csv" ? zarven::ExportFormat::Csv : zarven::ExportFormat::Jsonl;
      } else {
        auto& bound = argument == u"--from" ? request.bounds.from : request.bounds.to;
        // An option given twice keeps its last value. A bound not given stays unset.
        bound = exportBound(value);
        if (!bound) {
          problem = QStringLiteral("bad date \"%1\": %2 takes \"YYYY-MM-DD hh:mm:ss[.mmm]\"").arg(value, argument);
          return std::nullopt;
        }
      }
    } else if (argument.startsWith(u'-') && argument != u"-") {
      problem = QStringLiteral("option %1 does not belong to command export").arg(argument);
      return std::nullopt;
    } else {
      // A lone "-" also lands here and is taken as the journal's name.
      positional.push_back(argument);
    }
  }
  if (positional.size() != 1) {
    problem = positional.isEmpty() ? QStringLiteral("command export needs a journal file")
                                   : QStringLiteral("unexpected argument \"%1\"").arg(positional[1]);
    return std::nullopt;
  }
  // Checked after the loop, so the order of the options does not matter: --excel before --format
  // jsonl is caught too.
  if (request.format.excel && request.format.format != zarven::ExportFormat::Csv) {
    problem = QStringLiteral("--excel belongs to --format csv");
    return std::nullopt;
  }
  request.journalPath = positional[0];
  return request;
}

}  // namespace

int RunExport(const QStringList& arguments) {
  // Help wins over everything else on the line, even over arguments that parseExport would refuse.
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    std::fputs(UsageText().toUtf8().constData(), stdout);
    return ExitDone;
  }
  QString problem;
  const std::optional<ExportRequest> request = parseExport(arguments, problem);
  if (!request) {
    PrintProblem(QStringLiteral("ctltool: %1 (ctltool --help lists commands and options)").arg(problem));
    return ExitBadUsage;
  }
  if (!request->outputPath.isEmpty() && QFileInfo::exists(request->outputPath) && !request->force) {
    PrintProblem(QStringLiteral("ctltool: %1 exists; --force replaces it").arg(request->outputPath));
    return ExitFileNotWritten;
  }
  const zarven::OpenedJournal opened = zarven::openJournalFile(request->journalPath);
  if (!opened.journal) {
    PrintProblem(QStringLiteral("ctltool: %1").arg(opened.problem));
    return ExitFileNotWritten;
  }
  // Only a reference: opened owns the reader and has to live until the last use of journal.
  const zarven::JournalReader& journal = *opened.journal;
  if (request->outputPath.isEmpty()) {
    const zarven::ExportResult written = zarven::exportWithin(
        journal, request->bounds, request->format,
        [](std::string_view piece) { return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size(); });
    // Standard output is buffered, so a full disk may show only at the flush. Without it the run
    // could end with code 0 and data missing. A failed flush leaves written.failure as it was, so
    // the message then names standard output.
    if (!written.ok() || std::fflush(stdout) != 0) {
      PrintProblem(written.failure == zarven::ExportFailure::Read
                       ? QStringLiteral("ctltool: %1: cannot read the journal to its end").arg(request->journalPath)
                       : QStringLiteral("ctltool: cannot write to standard output"));
      return ExitFileNotWritten;
    }
  } else {
    const zarven::ExportWriting writing =
        zarven::writeExportFile(request->outputPath, [&](const zarven::ExportSink& sink) {
          return zarven::exportWithin(journal, request->bounds, request->format, sink);
        });
    if (!writing.problem.isEmpty()) {
      PrintProblem(QStringLiteral("ctltool: %1").arg(writing.problem));
      return ExitFileNotWritten;
    }
  }
  // Asked after the export: the records that are there have been written by now, and code 5 tells
  // a script that they are not all the journal declares.
  if (journal.cutShort()) {
    PrintProblem(QStringLiteral("ctltool: %1: data cut short, %2 exported")
                     .arg(request->journalPath, zarven::recordsOfDeclaredText(journal)));
    return ExitFileNotWritten;
  }
  return ExitDone;
}

}  // namespace ctltool
