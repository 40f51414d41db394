#pragma once
// ctltool's commands, each defined once: its name, its arguments, its summary,
// the options it takes and the runner that gives its typed result. main
// dispatches through this table alone.
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

#include "ctltool/option_table.h"
#include "ctltool/results.h"
#include "ctltool/tool_options.h"

namespace ctltool {

// One argument a command takes after its name.
struct ArgumentSpec {
  const char* placeholder;  // "FILE", "START", "\"YYYY-MM-DD hh:mm:ss[.mmm]\"|last"
  ValueKind kind;           // File: the completion offers files; Choice: `choices`
  QStringList choices;
  // Checks the word and puts it into `options`; a problem names what is wrong.
  platform::Expected<platform::Done> (*apply)(ToolOptions& options, const QString& word);
};

struct CommandSpec {
  Command command;
  const char* name;
  bool hidden;  // a part of ctltool's own machinery, not for users
  std::vector<ArgumentSpec> arguments;
  const char* summary;  // translatable
  std::vector<OptionId> options;
  std::vector<OptionId> required;  // options the command cannot do without
  CommandOutcome (*run)(const ToolOptions& options);
};

std::span<const CommandSpec> CommandTable();
const CommandSpec& CommandOf(Command command);
// The command named `name`; nullptr for none.
const CommandSpec* CommandNamed(const QString& name);
QString CommandName(Command command);
bool CommandTakes(const CommandSpec& command, OptionId option);
// "journal -o FILE [--head-only] [--force] [--resume]": its arguments and the
// options of its own (those of every link command are told apart).
QString CommandSynopsis(const CommandSpec& command);
QString CommandSummary(const CommandSpec& command);
// How `command` writes an option of its own: "-o FILE", or for a round "-o DIR".
QString OptionSynopsisOf(const CommandSpec& command, OptionId option);

// The options every command that talks to a controller takes.
const std::vector<OptionId>& LinkCommandOptions();

// The known name nearest to `word`, when one is near enough to be what was
// meant; empty otherwise.
QString NearestName(const QString& word, const QStringList& names);

}  // namespace ctltool
