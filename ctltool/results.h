#pragma once
// What each command gives back, typed, and the two printers that turn it into
// output: the window's texts, or one JSON object with typed fields. A round
// takes the same values, never printed text.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "ctlaccess/services/clock.h"
#include "ctlaccess/services/clock_offset.h"
#include "ctlaccess/services/link_check.h"
#include "platform/serial_adapter.h"
#include "ctlaccess/services/power.h"
#include "ctlaccess/services/record_search.h"
#include "ctltool/round_report.h"
#include "ctltool/tool_options.h"
#include "link/link_trace.h"
#include "platform/expected.h"
#include "zarven/zarven.h"

namespace ctltool {

// A journal or software image read into its file.
struct FileRead {
  QString file;
  uint64_t bytes = 0;
  uint64_t resumedFrom = 0;  // the bytes a partial file gave; 0: read from the start
};

// `clock`: what the clock shows, and how far it is off this computer's.
struct ClockRead {
  ctlaccess::ControllerDateTime value;
  ctlaccess::ClockOffset offset;
};

// `clock --set`: the time set, and the offset the set corrected.
struct ClockSet {
  ctlaccess::ControllerDateTime value;
  ctlaccess::ClockOffset corrected;
  // A set to this computer's time, sent as its second began: how closely the
  // clock was brought to it (the write's round trip). Nothing for a moment given.
  std::optional<double> setUncertainty;
};

struct RecordFound {
  ctlaccess::RecordSearchKey key;
  ctlaccess::RecordSearchKey answer;
};

// `info`: the handler's version text and the journal header's summary.
struct ControllerInfo {
  QString handlerVersion;
  JournalHeaderInfo summary{};
};

struct PowerRead {
  ctlaccess::PowerReadings readings;
};

struct VariablesRead {
  uint16_t first = 0;
  std::vector<uint32_t> values;
};

// `check`: a journal file's header, summarised.
struct JournalChecked {
  QString file;
  JournalHeaderInfo summary{};
};

struct PortEntry {
  QString port;
  QString link;
  std::optional<bool> exists;  // nothing for a device server, which is not reached here
};

struct PortsListed {
  QString settingsFile;
  std::vector<PortEntry> ports;
};

// `export`: the records went to their file or standard output. A journal cut
// short, or a range that holds no record, is told and has its exit code.
struct RecordsExported {
  std::size_t records = 0;
  int exitCode = 0;
  QString problem;
};

// `linkcheck`: what the link is, how it behaved, what that means.
struct LinkChecked {
  QString link;                                      // the address opened
  std::optional<platform::SerialAdapterFacts> adapter;  // a serial device's, where the system knows them
  std::optional<bool> lowLatency;                    // the driver's low-latency state while open
  double openSeconds = 0;                            // the open (a device server's connect)
  ctlaccess::LinkCheck check;
};

// `trace`: a trace file summarised.
struct TraceSummarised {
  QString file;
  linklib::TraceSummary summary;
};

// --help, the manual page, completions: text as it is.
struct PlainText {
  QString text;
};

// A round: what became of each task. The summary fits `width` characters.
struct RoundFinished {
  std::vector<TaskResult> results;
  int exitCode = 0;
  qsizetype width = 0;
};

// A round's line told its results as it went; only its exit code is left.
struct LineServed {
  int exitCode = 0;
};

using CommandValue = std::variant<FileRead, ClockRead, ClockSet, RecordFound, ControllerInfo, PowerRead, VariablesRead,
                                  JournalChecked, PortsListed, RecordsExported, TraceSummarised, LinkChecked, PlainText, RoundFinished, LineServed>;

// What failed, one line, with its exit code; a read that kept what came says
// how much and where.
struct CommandFailure {
  CommandFailure(int code, QString line) : exitCode(code), text(std::move(line)) {}

  int exitCode = 0;
  QString text;
  uint64_t keptBytes = 0;
  QString keptIn;
};

using CommandOutcome = platform::Expected<CommandValue, CommandFailure>;

// The exit code of a command that gave `value`.
int ExitCodeOf(const CommandValue& value);
// The window's texts of a value, a line each.
QStringList TextLines(const CommandValue& value);
// The value's typed fields, "command" naming `command`.
QJsonObject JsonFields(const CommandValue& value, Command command);
// What --json prints of a value: one compact object, or for a round its
// report's lines.
QStringList JsonLines(const CommandValue& value, Command command);

}  // namespace ctltool
