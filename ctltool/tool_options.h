#pragma once
// ctltool's command line: the command, its arguments and the link options,
// read and checked before anything reaches the line.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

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
};

enum class Command { Help, Journal, Flash, Clock, Find, Info, Power, Check };

// The answer to the question about an odd software image size.
enum class OddSizeAnswer { Unanswered, Standard, Reported };

struct ToolOptions {
  Command command = Command::Help;

  // journal, flash
  QString outputPath;
  bool force = false;
  bool headOnly = false;
  OddSizeAnswer oddSize = OddSizeAnswer::Unanswered;

  // clock --set: the PC's clock, or the given moment
  bool setClock = false;
  std::optional<QDateTime> clockSetting;  // empty with setClock: now

  // find: the last record, or the moment given to the millisecond
  bool findLast = false;
  QDateTime findAt;

  // check
  QString journalPath;

  // Link options
  int32_t port = 1;  // 0 = COM1
  QString device;    // PATH[,BAUD] mapped to the port for this run
  std::optional<uint8_t> netNumber;
  std::optional<uint16_t> portionSize;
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
