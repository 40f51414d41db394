/*
 * Turns the command and option tables into three kinds of output: plain text broken at a fixed
 * width for the help, roff for the manual page, and a list of candidates for a command line still
 * being typed. The help goes through wrapped and helpOfOptions, the manual through roff, and both
 * share the group titles, option heads, plan paragraphs and examples. Completion first reads the
 * finished words into a LineSoFar, then picks candidates by what may come next. No state is kept
 * between calls; the Run functions at the end only wrap the results as PlainText.
 */
#include "ctltool/usage.h"

#include <QRegularExpression>
#include <algorithm>

#include "ctltool/command_table.h"
#include "ctltool/exit_codes.h"
#include "ctltool/option_table.h"
#include "ctltool/round_plan.h"
#include "ctltool/tool_text.h"
#include "wire/protocol.h"

namespace ctltool {
namespace {

constexpr qsizetype kWidth = 100;
// Where the help text starts beside a command or option; it leaves 72 of the 100 characters for
// the text itself.
constexpr qsizetype kHelpColumn = 28;

struct Example {
  // Converted with fromLatin1 wherever it is shown, so it has to stay plain ASCII.
  const char* command;
  const char* meaning;  // translatable
};

// QT_TRANSLATE_NOOP only marks a meaning for the translation files and leaves the literal as it
// is, so the array does not depend on a translator being installed; UsageText looks the
// translation up with Text::tr when it prints. The context "Text" has to match the class Text, or
// the lookup falls back to the English.
const Example kExamples[] = {
    {"ctltool journal --device /dev/ttyUSB0 -o boiler-2.dat",
     QT_TRANSLATE_NOOP("Text", "read the journal of the controller on a USB-serial adapter")},
    {"ctltool journal --tcp 192.0.2.10:4001 --net 34 -o boiler-2.dat --resume",
     QT_TRANSLATE_NOOP("Text", "the same through a serial device server; run it again after a lost line and it "
                                  "reads only what is missing")},
    {"ctltool clock --set now --port COM3",
     QT_TRANSLATE_NOOP("Text", "set the controller clock on COM3 to the PC's time")},
    {"ctltool linkcheck --device /dev/ttyUSB0,9600",
     QT_TRANSLATE_NOOP("Text", "before a long read: the adapter, the line's round trip, byte rate and damage, the "
                                  "journal's read time at the best portion size, and advice")},
    {"ctltool clock --device /dev/ttyUSB0",
     QT_TRANSLATE_NOOP("Text", "how far the controller clock is off the PC's, timed at the change of its second: "
                                  "\"offset +2.503 s ± 0.004 s\"")},
    {"ctltool journal --device /dev/ttyUSB0 -o boiler-2.dat --trace boiler-2.trace",
     QT_TRANSLATE_NOOP("Text", "the read with its traffic in boiler-2.trace for support")},
    {"ctltool trace boiler-2.trace",
     QT_TRANSLATE_NOOP("Text", "that trace summarised: exchanges, retries and their causes, gaps, the slowest "
                                  "answers")},
    {"ctltool info --json", QT_TRANSLATE_NOOP("Text", "the controller's versions and journal summary as JSON")},
    {"ctltool export boiler-2.dat --from 2024-06-01 --to 2024-06-02 --excel -o june.csv",
     QT_TRANSLATE_NOOP("Text", "the records of 1 June 2024 for a Russian spreadsheet")},
    {"ctltool round plan.csv -o round-2024-06 --jobs 8 --report round-2024-06/report.jsonl",
     QT_TRANSLATE_NOOP("Text", "a servicing round over every controller of plan.csv, eight lines at once")},
    {"ctltool round plan.csv -o boilers --drift-limit 10",
     QT_TRANSLATE_NOOP("Text", "a round that adds each clock's visit to boilers/NAME/clock.jsonl and flags a clock "
                                  "that drifts more than 10 ppm since the last visit")},
};

// `text` broken into lines of at most kWidth characters, each after `indent`
// blanks; the first line after `first` when it is given.
QString wrapped(const QString& text, qsizetype indent, const QString& first = {}) {
  // Words are parted at blanks only, and a run of blanks counts as one. A word too long for the
  // room is not split: it stands alone on its line, past kWidth if need be. An empty text still
  // gives one line, the padded head.
  QString out;
  QString line = first.isEmpty() ? QString(indent, u' ') : first.leftJustified(indent);
  // A head that fills the indent would touch the text, so it gets a line of its own: with indent
  // 28, a head of 27 characters still shares its line, one of 28 does not.
  if (!first.isEmpty() && first.size() >= indent) {
    out += first + u'\n';
    line = QString(indent, u' ');
  }
  // Tells whether the line holds a word yet, which its length cannot, since the indent or the head
  // is already in it.
  bool empty = true;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    // The 1 is the blank between words. A line of 90 characters takes a word of 9, making exactly
    // 100, and sends a word of 10 to the next line.
    if (!empty && line.size() + 1 + word.size() > kWidth) {
      out += line + u'\n';
      line = QString(indent, u' ');
      empty = true;
    }
    line += (empty ? QString() : QStringLiteral(" ")) + word;
    empty = false;
  }
  return out + line + u'\n';
}

// Each title ends in a colon, which ManualPage cuts off for its headings with chopped(1), so a new
// title or a translation has to end in one character that can go.
QString groupTitle(OptionGroup group) {
  switch (group) {
    case OptionGroup::Command: return Text::tr("Options of the commands:");
    case OptionGroup::Output: return Text::tr("Output:");
    case OptionGroup::Link: return Text::tr("Link options (the commands that talk to a controller):");
    case OptionGroup::Round: return Text::tr("Options of a round:");
  }
  return {};
}

// An option with an alias reads "alias, synopsis". The two-argument arg fills both places in one
// pass, so a percent sign in the first is not taken for a place to fill.
QString optionHead(const OptionSpec& option) {
  const QString synopsis = OptionSynopsis(option);
  return option.alias == nullptr ? synopsis : QStringLiteral("%1, %2").arg(QString::fromLatin1(option.alias), synopsis);
}

QString taskNames() {
  QStringList names;
  for (const RoundTask task : kRoundTasks) names << RoundTaskName(task);
  return names.join(u' ');
}

// What a plan is, a paragraph each.
QStringList planParagraphs() {
  // The bounds of net and the task names are filled in from the constants and follow them; file
  // names, columns and the rest are plain wording, to be changed by hand along with the round's
  // behaviour. Each arg fills the lowest place still open, so their order here matters.
  return {
      Text::tr("PLAN is a CSV file with the header name,line,net,tasks (in any order; \"\" quotes a field holding a "
               "comma), one controller a row: name, a folder name for its files (letters, digits, - _ and ., not "
               "first a point); line, COMn, a device PATH[,BAUD], tcp:HOST:PORT, or phone:NUMBER@COMn (a modem); "
               "net, its network number, %1 to %2; tasks, among %3, separated by blanks.")
          .arg(wire::kMinNetNumber)
          .arg(wire::kMaxNetNumber)
          .arg(taskNames()),
      Text::tr("Each task leaves one file, written whole: DIR/NAME/journal.dat, flash.bin, and info.json, "
               "clock.json, clock-set.json, power.json holding what --json prints, with FILE.done, its length and "
               "SHA-256. A task whose file still matches its FILE.done is skipped, so a second run with the same DIR "
               "does only what is left, and reads left unfinished go on from their partial files; only clock is read "
               "again each round. Each clock reading and set is appended to DIR/NAME/clock.jsonl, and the summary "
               "shows the offset and the drift since the last visit or set, flagged past --drift-limit or "
               "--offset-limit. DIR and DIR/NAME must be folders of the user's own that no one else may write. "
               "--portion, --attempts-series, --odd-size and the limits apply to every line."),
      Text::tr("On a terminal a live table shows each line at work on standard error; the summary (with --json the "
               "report's lines) goes to standard output. A plan with an unknown column, a name given twice, a bad "
               "line or an unknown task runs nothing: each problem is named with its line number, exit code 1."),
  };
}

// Goes through the whole option table once per group, so options come out in table order whatever
// the order of `ids`. A group's lines are gathered first and its title is added only when there
// are some, so a command without link options shows no link heading.
QString helpOfOptions(const std::vector<OptionId>& ids) {
  QString text;
  for (const OptionGroup group : {OptionGroup::Command, OptionGroup::Round, OptionGroup::Link, OptionGroup::Output}) {
    QString lines;
    for (const OptionSpec& option : OptionTable()) {
      if (option.group != group || std::ranges::find(ids, option.id) == ids.end()) continue;
      lines += wrapped(OptionHelp(option), kHelpColumn, QStringLiteral("  ") + optionHead(option));
    }
    if (!lines.isEmpty()) text += u'\n' + groupTitle(group) + u'\n' + lines;
  }
  return text;
}

// Stands in for a command's own list where none applies: the full help, and completion before a
// command is named.
std::vector<OptionId> allOptions() {
  std::vector<OptionId> ids;
  for (const OptionSpec& option : OptionTable()) ids.push_back(option.id);
  return ids;
}

// roff text with its backslashes and leading points made harmless.
QString roff(QString text) {
  // Backslashes go first, because the later steps add backslashes of their own that must survive:
  // done last, this step would turn "\-" into "\e-". The text `-o "x"` becomes `\-o \(dqx\(dq`.
  text.replace(u'\\', QStringLiteral("\\e"));
  text.replace(u'-', QStringLiteral("\\-"));
  text.replace(u'"', QStringLiteral("\\(dq"));
  // A line that begins with a point or an apostrophe is a request to roff; the zero-width \& in
  // front makes it text. Only the start of the whole text is looked at, so the text should hold no
  // line breaks.
  if (text.startsWith(u'.') || text.startsWith(u'\'')) text.prepend(QStringLiteral("\\&"));
  return text;
}

// The options already given among `words`, and the command they name.
struct LineSoFar {
  // Null until a bare word has been recognised as a command.
  const CommandSpec* command = nullptr;
  std::vector<OptionId> given;
  // Bare words after the command; also the index of the argument that comes next.
  int arguments = 0;
  const OptionSpec* wantsValue = nullptr;  // the last word is an option that takes one
};

// Reads more leniently than a parser would, as the line is unfinished: nothing is reported. For
// "export boiler-2.dat --from 2024-06-01" it gives the command export, one argument, --from among
// the given, and no value wanted, since the date has used it up.
LineSoFar readLineSoFar(const QStringList& words) {
  LineSoFar line;
  for (const QString& word : words) {
    // Tested before anything else, so the word after an option that takes a value is its value
    // even when it begins with a dash, and is not counted as an argument.
    if (line.wantsValue != nullptr) {
      line.wantsValue = nullptr;
      continue;
    }
    // A lone "-" is a bare word here, not an option.
    if (word.startsWith(u'-') && word != u"-") {
      const OptionSpec* option = OptionNamed(word);
      // An unknown option is passed over by itself; the word after it is read as a command or an
      // argument.
      if (option == nullptr) continue;
      line.given.push_back(option->id);
      if (option->kind != ValueKind::None) line.wantsValue = option;
    } else if (line.command == nullptr) {
      // While CommandNamed returns null, the next bare word is tried as the command again, and
      // none is counted as an argument.
      line.command = CommandNamed(word);
    } else {
      ++line.arguments;
    }
  }
  return line;
}

// The two marks begin with "@", by which Completions tells them from real candidates. Other kinds
// offer their choices, and an empty list offers nothing.
QStringList valuesOf(ValueKind kind, const QStringList& choices) {
  switch (kind) {
    case ValueKind::File: return {QStringLiteral("@files")};
    case ValueKind::Folder: return {QStringLiteral("@folders")};
    default: return choices;
  }
}

}  // namespace

// Built anew on each call, so its texts follow the translation installed at that time. Hidden
// commands are left out of the list, while the options are shown for all commands together.
QString UsageText() {
  QString text = Text::tr("Usage: ctltool COMMAND [ARGUMENTS] [OPTIONS]") + u'\n' +
                 wrapped(Text::tr("The services of ctlaccess from the command line. Options may stand before or "
                                  "after the command; an option given twice with different values is a usage "
                                  "error."),
                         0);
  text += u'\n' + Text::tr("Commands:") + u'\n';
  for (const CommandSpec& command : CommandTable()) {
    if (command.hidden) continue;
    text += wrapped(CommandSummary(command), kHelpColumn, QStringLiteral("  ") + CommandSynopsis(command));
  }
  text += helpOfOptions(allOptions());
  text += u'\n' + Text::tr("Round plans:") + u'\n';
  for (const QString& paragraph : planParagraphs()) text += wrapped(paragraph, 2);
  text += u'\n' + Text::tr("Exit codes:") + u'\n';
  for (const ExitCodeMeaning& meaning : ExitCodeMeanings()) {
    text += wrapped(meaning.meaning, 16, QStringLiteral("  ") + meaning.codes);
  }
  text += u'\n' + Text::tr("Examples:") + u'\n';
  for (const Example& example : kExamples) {
    text += QStringLiteral("  %1\n").arg(QString::fromLatin1(example.command));
    text += wrapped(Text::tr(example.meaning), 6);
  }
  return text;
}

// Lists only the options in the command's own entry. It does not look at `hidden`, so a command
// missing from the general help can still be described here.
QString CommandUsage(Command command) {
  const CommandSpec& spec = CommandOf(command);
  return Text::tr("Usage: ctltool %1 [OPTIONS]").arg(CommandSynopsis(spec)) + u'\n' + wrapped(CommandSummary(spec), 0) +
         helpOfOptions(spec.options);
}

// The literals with requests and font changes are roff already and are added as they are; texts
// put into them go through roff() first, or a dash or quote in them would be read as markup.
QString ManualPage() {
  QString page;
  // The empty third argument is the page's date, so the output does not depend on the day it is
  // made.
  page += QStringLiteral(".TH CTLTOOL 1 \"\" \"ctlaccess\" \"User Commands\"\n");
  page += QStringLiteral(".SH NAME\nctltool \\- the services of ctlaccess for ZARVEN controllers from the command line\n");
  page += QStringLiteral(".SH SYNOPSIS\n.B ctltool\n.I COMMAND\n[\\fIARGUMENTS\\fR] [\\fIOPTIONS\\fR]\n");
  page += QStringLiteral(".SH DESCRIPTION\n%1\n")
              .arg(roff(QStringLiteral("ctltool runs one service of ctlaccess through the same typed operations the "
                                       "window's buttons call, with the link library zrvCLNK.so bound from its own "
                                       "folder. Options may stand before or after the command; an option given "
                                       "twice with different values is a usage error.")));
  page += QStringLiteral(".SH COMMANDS\n");
  for (const CommandSpec& command : CommandTable()) {
    if (command.hidden) continue;
    page += QStringLiteral(".TP\n.B %1\n%2\n").arg(roff(CommandSynopsis(command)), roff(CommandSummary(command)));
  }
  page += QStringLiteral(".SH OPTIONS\n");
  for (const OptionGroup group : {OptionGroup::Command, OptionGroup::Round, OptionGroup::Link, OptionGroup::Output}) {
    // Unlike in the help, the heading is written before the options are looked through, so a group
    // without options would still show. chopped(1) drops the title's colon.
    page += QStringLiteral(".SS %1\n").arg(roff(groupTitle(group).chopped(1)));
    for (const OptionSpec& option : OptionTable()) {
      if (option.group != group) continue;
      // Both texts are filled in by one arg call; chained calls would search the first text for
      // places such as %2 as well.
      page += QStringLiteral(".TP\n.B %1\n%2\n").arg(roff(optionHead(option)), roff(OptionHelp(option)));
    }
  }
  page += QStringLiteral(".SH ROUNDS\n");
  for (const QString& paragraph : planParagraphs()) page += QStringLiteral(".PP\n%1\n").arg(roff(paragraph));
  page += QStringLiteral(".SH \"EXIT STATUS\"\n");
  for (const ExitCodeMeaning& meaning : ExitCodeMeanings()) {
    page += QStringLiteral(".TP\n.B %1\n%2\n").arg(roff(meaning.codes), roff(meaning.meaning));
  }
  page += QStringLiteral(".SH ENVIRONMENT\n.TP\n.B ZRVCLNK_COM\\fIn\\fR\n%1\n.TP\n.B ZRV_DIR\n%2\n.TP\n.B LANG\n%3\n")
              .arg(roff(QStringLiteral("maps port n to a device or device server for one run, as --device and --tcp "
                                       "do")),
                   roff(QStringLiteral("a further folder in which to look for the link library")),
                   roff(QStringLiteral("ctltool speaks Russian under a Russian locale, English otherwise")));
  page += QStringLiteral(".SH EXAMPLES\n");
  for (const Example& example : kExamples) {
    page += QStringLiteral(".TP\n.B %1\n%2\n").arg(roff(QString::fromLatin1(example.command)),
                                                  roff(QString::fromLatin1(example.meaning)));
  }
  // .BR sets its arguments in bold and roman by turns: the name bold, the section roman.
  page += QStringLiteral(".SH \"SEE ALSO\"\n.BR ctlaccess (1),\n.BR ctljournal (1),\n.BR linktest (1),\n"
                         ".BR dlgtest (1),\n.BR ctlemu (1)\n");
  return page;
}

// The cases are tried in order: a value an option waits for, an option, the command, then the
// command's next argument. For the single word "jou" nothing comes before it, so the visible
// commands are the candidates and the prefix test keeps journal but not clock. Once all arguments
// are there, only a word beginning with a dash gets candidates.
QStringList Completions(const QStringList& words) {
  const QString current = words.isEmpty() ? QString() : words.last();
  // The last word is still being typed and must not count as given, or a fully typed option would
  // drop out of its own candidates. With no words at all the list stays empty.
  const LineSoFar line = readLineSoFar(words.mid(0, words.size() - 1));
  QStringList candidates;
  if (line.wantsValue != nullptr) {
    candidates = valuesOf(line.wantsValue->kind, line.wantsValue->choices);
  } else if (current.startsWith(u'-')) {
    const std::vector<OptionId> offered = line.command != nullptr ? line.command->options : allOptions();
    for (const OptionSpec& option : OptionTable()) {
      // Help is offered with each command, whether or not its entry lists it; options already on
      // the line are not offered again.
      const bool takes = option.id == OptionId::Help || std::ranges::find(offered, option.id) != offered.end();
      if (takes && std::ranges::find(line.given, option.id) == line.given.end()) {
        candidates << QString::fromLatin1(option.name);
      }
    }
  } else if (line.command == nullptr) {
    for (const CommandSpec& command : CommandTable()) {
      if (!command.hidden) candidates << QString::fromLatin1(command.name);
    }
  } else if (line.arguments < static_cast<int>(line.command->arguments.size())) {
    const ArgumentSpec& argument = line.command->arguments[static_cast<std::size_t>(line.arguments)];
    candidates = valuesOf(argument.kind, argument.choices);
  }
  // Has to come before the prefix test: a half-typed name such as "boi" is no prefix of "@files",
  // and the mark would be lost.
  if (candidates.size() == 1 && candidates.front().startsWith(u'@')) return candidates;
  QStringList offered;
  for (const QString& candidate : candidates) {
    // An empty current word is a prefix of everything and keeps all candidates; a name found twice
    // is offered once, at its first place.
    if (candidate.startsWith(current) && !offered.contains(candidate)) offered << candidate;
  }
  return offered;
}

// Help as `helpOf`, which is also its default, stands for the help of every command.
CommandOutcome RunHelp(const ToolOptions& options) {
  return PlainText{options.helpOf == Command::Help ? UsageText() : CommandUsage(options.helpOf)};
}

CommandOutcome RunManual(const ToolOptions&) { return PlainText{ManualPage()}; }

// One candidate a line; with no candidates the text is empty.
CommandOutcome RunComplete(const ToolOptions& options) { return PlainText{Completions(options.words).join(u'\n')}; }

}  // namespace ctltool
