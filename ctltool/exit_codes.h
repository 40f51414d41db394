#pragma once
// ctltool's exit codes, each with its meaning as --help, the manual page and
// the README tell it.
#include <QString>
#include <span>

#include "ctlaccess/core/outcome.h"

namespace ctltool {

enum ExitCode : int {
  ExitDone = 0,
  ExitBadUsage = 1,
  ExitLinkNotOpened = 2,
  ExitNoAnswer = 3,
  ExitRefused = 4,
  ExitFileNotWritten = 5,
  ExitQuestionUnanswered = 6,
  ExitNothingExported = 7,
  ExitInternalFailure = 70,  // sysexits.h's EX_SOFTWARE
  ExitInterrupted = 130,     // Ctrl+C, as shells report SIGINT
};

struct ExitCodeMeaning {
  QString codes;    // "0", "130 143 129"
  QString meaning;  // translated
};

// Every exit code with its meaning, in the order of the codes.
QList<ExitCodeMeaning> ExitCodeMeanings();

// The exit code of a failure's class; a stop, the code of the request that
// stopped it (Ctrl+C 130, SIGTERM 143, SIGHUP 129).
int ExitCodeOf(const ctlaccess::Failure& failure);
// The code of the stop request received, ExitInterrupted when none was.
int StoppedExitCode();
// Whether `code` is one of the stops'.
bool IsStopCode(int code);

}  // namespace ctltool
