#pragma once
// What a ctltool command line asks for, read and checked before anything
// reaches the line: the command, its arguments and its options, each typed.
// The commands and options themselves are defined once, in command_table.h
// and option_table.h; the parser, --help, the manual page and the bash
// completion all come from there.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "ctlaccess/core/link_context.h"
#include "ctlaccess/core/link_panel.h"
#include "ctlaccess/services/clock_drift.h"
#include "platform/expected.h"
#include "zarven/journal_export.h"

namespace ctltool {

inline constexpr int kDefaultJobs = 4;
inline constexpr int kDefaultAttemptsSeries = 1;

// A controller variable is four bytes, least significant first.
inline constexpr uint16_t kVariableBytes = 4;

// RoundLine is the part of a round that serves one line, run by the round in
// a process of its own; Complete and Manual serve the bash completion and the
// manual page. None of the three is for users.
enum class Command {
  Help,
  Journal,
  Flash,
  Clock,
  Find,
  Info,
  Power,
  Vars,
  LinkCheck,
  Check,
  Export,
  Ports,
  Trace,
  Round,
  RoundLine,
  Complete,
  Manual
};

// The answer to the question about an odd software image size.
enum class OddSizeAnswer { Unanswered, Standard, Reported };

struct ToolOptions {
  Command command = Command::Help;
  // --help: the help of `helpOf` (Help: of every command).
  Command helpOf = Command::Help;
  bool json = false;      // one JSON object with typed fields in place of the window's texts
  bool progress = false;  // the transfer's progress on standard error even when it is no terminal
  bool stats = false;     // the run's link statistics on standard error at the end

  // journal, flash, export: the file written (export: empty, standard output);
  // round: the folder of its files
  QString outputPath;
  bool force = false;
  bool resume = false;  // keep what an unfinished read got, and go on from what an earlier one kept
  bool headOnly = false;
  OddSizeAnswer oddSize = OddSizeAnswer::Unanswered;

  // round: the plan, how many lines at once, the report file (empty: none),
  // and the options each line's commands take, as written
  QString planPath;
  int jobs = kDefaultJobs;
  QString reportPath;
  QStringList lineOptions;
  // A controller's clock drift and offset beyond these are flagged.
  ctlaccess::ClockThresholds clockThresholds;

  // clock --set: the PC's clock, or the given moment
  bool setClock = false;
  std::optional<QDateTime> clockSetting;  // empty with setClock: now

  // find: the last record, or the moment given to the millisecond
  bool findLast = false;
  QDateTime findAt;

  // vars: the first variable and how many
  uint16_t firstVariable = 0;
  uint16_t variableCount = 0;

  // check, export: the journal file
  QString journalPath;
  // export: the records' time stamps between, both inclusive; the format
  std::optional<zarven::RecordTime> from;
  std::optional<zarven::RecordTime> to;
  zarven::ExportOptions exportFormat;

  // Complete: the words of the command line being completed, the last one
  // the word under the cursor.
  QStringList words;

  // Link options. Each has its default when not given, whatever the settings
  // file of an earlier run holds, so a script's run depends on its line alone.
  int32_t port = ctlaccess::LinkContext{}.Port;  // 0 = COM1
  QString device;    // PATH[,BAUD] or tcp:HOST:PORT, mapped to the port for this run
  uint8_t netNumber = ctlaccess::kDefaultNetNumber;
  // The portion size of a transfer: fixed, or (by default) chosen by the
  // line's measured noise.
  bool portionAuto = true;
  uint16_t portionSize = ctlaccess::kDefaultPortionSize;
  QString phone;
  int attemptsSeries = kDefaultAttemptsSeries;
  // --trace: the file the link library writes the traffic to; empty: none.
  // trace: the file summarised.
  QString tracePath;
};

// Reads the arguments after the program name; a problem names what is wrong.
platform::Expected<ToolOptions> ParseArguments(const QStringList& arguments);

}  // namespace ctltool
