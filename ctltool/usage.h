#pragma once
// --help, the manual page and the bash completion, all made from the command
// and option tables.
#include <QString>
#include <QStringList>

#include "ctltool/results.h"
#include "ctltool/tool_options.h"

namespace ctltool {

// The text of --help: commands, options, rounds, exit codes and examples.
QString UsageText();
// The help of one command: its synopsis, summary and options.
QString CommandUsage(Command command);
// The manual page, in roff.
QString ManualPage();
// What the bash completion offers for the last of `words` (the words after
// the program's name, the last one the word being completed): one candidate
// a line, or "@files" or "@folders" when a file or folder is wanted.
QStringList Completions(const QStringList& words);

CommandOutcome RunHelp(const ToolOptions& options);
CommandOutcome RunManual(const ToolOptions& options);
CommandOutcome RunComplete(const ToolOptions& options);

}  // namespace ctltool
