#pragma once
// ctltool's command line: the command, its arguments and the link options,
// read and checked before anything reaches the line.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "ctlaccess/core/link_panel.h"

namespace ctltool {

// The program's exit codes, as --help lists them.
enum ExitCode : int {
  ExitDone = 0,
  ExitBadUsage = 1,
  ExitLinkNotOpened = 2,
  ExitNoAnswer = 3,
  ExitRefused = 4,
  ExitFileNotWritten = 5,
  ExitQuestionUnanswered = 6,
  ExitInterrupted = 130,  // Ctrl+C, as shells report SIGINT
};

// A controller variable is four bytes, least significant first.
inline constexpr uint16_t kVariableBytes = 4;

// RoundLine is the part of a round that serves one line, run by the round in
// a process of its own; it is not for users.
enum class Command { Help, Journal, Flash, Clock, Find, Info, Power, Vars, Check, Ports, Round, RoundLine };

// The answer to the question about an odd software image size.
enum class OddSizeAnswer { Unanswered, Standard, Reported };

// The command's name on the command line.
QString CommandName(Command command);

struct ToolOptions {
  Command command = Command::Help;
  bool json = false;      // one JSON object with typed fields in place of the window's texts
  bool progress = false;  // the transfer's progress on standard error even when it is no terminal
  bool stats = false;     // the run's link statistics on standard error at the end

  // journal, flash (round: the folder of its files)
  QString outputPath;
  bool force = false;
  bool resume = false;  // keep what an unfinished read got, and go on from what an earlier one kept
  bool headOnly = false;
  OddSizeAnswer oddSize = OddSizeAnswer::Unanswered;

  // round: the plan, how many lines at once, the report file (empty: none),
  // and the options each line's commands take, as written
  QString planPath;
  int jobs = 4;
  QString reportPath;
  QStringList lineOptions;

  // clock --set: the PC's clock, or the given moment
  bool setClock = false;
  std::optional<QDateTime> clockSetting;  // empty with setClock: now

  // find: the last record, or the moment given to the millisecond
  bool findLast = false;
  QDateTime findAt;

  // vars: the first variable and how many
  uint16_t firstVariable = 0;
  uint16_t variableCount = 0;

  // check
  QString journalPath;

  // Link options. Each has its default when not given, whatever the settings
  // file of an earlier run holds, so a script's run depends on its line alone.
  int32_t port = 1;  // 0 = COM1
  QString device;    // PATH[,BAUD] or tcp:HOST:PORT, mapped to the port for this run
  uint8_t netNumber = ctlaccess::kDefaultNetNumber;
  // The portion size of a transfer: fixed, or (by default) chosen by the
  // line's measured noise.
  bool portionAuto = true;
  uint16_t portionSize = ctlaccess::LinkSettings{}.PortionSize;
  QString phone;
  int attemptsSeries = 1;
};

struct ParsedArguments {
  std::optional<ToolOptions> options;
  QString problem;  // names what is wrong when options is empty
};

// Reads the arguments after the program name.
ParsedArguments ParseArguments(const QStringList& arguments);

// The text of --help: commands, options and exit codes.
QString UsageText();

}  // namespace ctltool
