/*
 * Turns a list of arguments into ToolOptions, or into a Problem whose text tells the first thing
 * found wrong. One pass sorts the arguments into command word, positional arguments and options
 * with their values; the command is looked up only then, and values are applied through the
 * functions that the table rows carry. That order lets options stand before the command they
 * belong to.
 */
#include "ctltool/tool_options.h"

#include <algorithm>
#include <map>
#include <vector>

#include "ctltool/command_table.h"
#include "ctltool/option_table.h"
#include "ctltool/tool_text.h"

namespace ctltool {
namespace {

using platform::Expected;
using platform::Problem;

Problem problem(const QString& text) { return Problem{text, {}}; }

QStringList visibleCommandNames() {
  QStringList names;
  for (const CommandSpec& command : CommandTable()) {
    if (!command.hidden) names << QString::fromLatin1(command.name);
  }
  return names;
}

QStringList optionNames() {
  QStringList names;
  for (const OptionSpec& option : OptionTable()) names << QString::fromLatin1(option.name);
  return names;
}

// With no near name the result is empty, so the caller's message simply ends after the unknown
// word.
QString didYouMean(const QString& word, const QStringList& names) {
  const QString nearest = NearestName(word, names);
  return nearest.isEmpty() ? QString() : Text::tr(" (did you mean %1?)").arg(nearest);
}

// The pointer leads to the option's table row; the value stays empty for an option that takes
// none.
struct GivenOption {
  const OptionSpec* option;
  QString value;
};

}  // namespace

Expected<ToolOptions> ParseArguments(const QStringList& arguments) {
  ToolOptions options;
  // Completion comes first because its words are an unfinished command line: a lone --net in it
  // must not be reported as an error. With no arguments value(0) gives an empty string, so nothing
  // is read out of range.
  if (arguments.value(0) == QLatin1String(CommandOf(Command::Complete).name)) {
    options.command = Command::Complete;
    options.words = arguments.mid(1);
    return options;
  }

  // Options and the command in any order; the first word that is no option
  // nor an option's value is the command.
  QString commandWord;
  QStringList positional;
  std::vector<GivenOption> given;
  std::map<QString, QString> values;  // what each option (or its twin) was given
  bool help = false;
  for (qsizetype index = 0; index < arguments.size(); ++index) {
    const QString& argument = arguments[index];
    // A single dash is a plain word, not an option.
    if (!argument.startsWith(u'-') || argument == u"-") {
      if (commandWord.isNull()) {
        commandWord = argument;
      } else {
        positional.push_back(argument);
      }
      continue;
    }
    const OptionSpec* option = OptionNamed(argument);
    if (option == nullptr) {
      return problem(Text::tr("unknown option %1%2").arg(argument, didYouMean(argument, optionNames())));
    }
    if (option->id == OptionId::Help) {
      help = true;
      continue;
    }
    QString value;
    if (option->kind != ValueKind::None) {
      if (index + 1 >= arguments.size()) return problem(Text::tr("option %1 needs a value").arg(argument));
      // The next argument is taken whatever it looks like, so --net -3 passes -3 on to the
      // option's own check.
      value = arguments[++index];
    }
    // An option and its twin share one key, and the spelling is stored along with the value. So
    // --device /dev/ttyS0 and --tcp host:4001 clash, while --net 40 given twice passes.
    const QString key = QString::fromLatin1(option->sameAs != nullptr ? option->sameAs : option->name);
    const QString spelled = argument + u' ' + value;
    if (const auto earlier = values.find(key); earlier != values.end() && earlier->second != spelled) {
      if (option->kind != ValueKind::None) {
        return problem(Text::tr("option %1 given twice with different values").arg(argument));
      }
    }
    values[key] = spelled;
    given.push_back({option, value});
  }

  const CommandSpec* command = nullptr;
  if (!commandWord.isNull()) {
    command = CommandNamed(commandWord);
    // Help typed as a command word is unknown while its row is hidden; other hidden commands are
    // accepted when spelled out.
    if (command == nullptr || (command->hidden && command->command == Command::Help)) {
      return problem(Text::tr("unknown command \"%1\"%2").arg(commandWord, didYouMean(commandWord, visibleCommandNames())));
    }
  }
  // This has to come before any value is applied, so that journal --net 0 -h still gives help.
  if (help) {
    options.command = Command::Help;
    options.helpOf = command != nullptr ? command->command : Command::Help;
    return options;
  }
  if (command == nullptr) return problem(Text::tr("no command given"));
  options.command = command->command;

  for (const GivenOption& option : given) {
    if (!CommandTakes(*command, option.option->id)) {
      return problem(Text::tr("option %1 does not belong to command %2")
                         .arg(QString::fromLatin1(option.option->name), commandWord));
    }
    if (auto applied = option.option->apply(options, option.value); !applied) return applied.failure();
    const QString name = QString::fromLatin1(option.option->name);
    // An option repeated with the same value is in the list twice; looking for its name first
    // keeps one pair, so --portion 256 given twice is handed on once.
    if (option.option->passedToRoundLines && !options.lineOptions.contains(name)) {
      options.lineOptions << name << option.value;
    }
  }
  for (const OptionId required : command->required) {
    if (std::ranges::none_of(given, [required](const GivenOption& option) { return option.option->id == required; })) {
      return problem(Text::tr("command %1 needs %2").arg(commandWord, OptionSynopsisOf(*command, required)));
    }
  }

  const auto wanted = static_cast<qsizetype>(command->arguments.size());
  if (positional.size() > wanted) return problem(Text::tr("unexpected argument \"%1\"").arg(positional[wanted]));
  // The number of arguments present is also the index of the first one lacking: vars 256 has 1 of
  // 2, so arguments[1] supplies the word COUNT.
  if (positional.size() < wanted) {
    return problem(Text::tr("command %1 needs %2")
                       .arg(commandWord, QString::fromLatin1(command->arguments[static_cast<std::size_t>(positional.size())]
                                                                 .placeholder)));
  }
  for (qsizetype index = 0; index < wanted; ++index) {
    const ArgumentSpec& argument = command->arguments[static_cast<std::size_t>(index)];
    if (auto applied = argument.apply(options, positional[index]); !applied) return applied.failure();
  }
  // Checked after all options are applied, as --excel may stand before the --format it depends on.
  if (options.exportFormat.excel && options.exportFormat.format != zarven::ExportFormat::Csv) {
    return problem(Text::tr("--excel belongs to --format csv"));
  }
  return options;
}

}  // namespace ctltool
