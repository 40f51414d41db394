/*
 * Keeps the tool's commands in one table and answers questions about them from it. A row ties a
 * command to its name, its positional arguments, its summary, the options it takes, those it
 * requires and the function that runs it; an argument brings its own function, which checks a word
 * and stores it in ToolOptions or returns a Problem. Lookups, synopses and option checks read the
 * same rows, so a change there reaches them all. The table is built on the first call and lives
 * until the program ends, so the references and pointers handed out stay valid.
 */
#include "ctltool/command_table.h"

#include <algorithm>

#include "ctltool/link_session.h"
#include "ctltool/offline_commands.h"
#include "ctltool/round_command.h"
#include "ctltool/tool_text.h"
#include "ctltool/usage.h"

namespace ctltool {
namespace {

using platform::Done;
using platform::Expected;
using platform::Problem;

// START is stored in a uint16_t, so this bound of 65535 keeps the cast in the vars row from losing
// anything.
constexpr uint16_t kMaxVariable = UINT16_MAX;
// An answer carries at most 1024 data bytes.
constexpr int kMaxVariables = 1024 / kVariableBytes;

// Lets an argument's function return a failure in one expression; the second field of Problem
// stays empty.
Expected<Done> problem(const QString& text) { return Problem{text, {}}; }

// Every row run by RunLinkCommand takes this whole list. Rows such as ports and round name the few
// they need themselves, so an option added here does not reach them.
const std::vector<OptionId> kLinkOptions = {OptionId::Json,   OptionId::Progress, OptionId::Stats,
                                            OptionId::Port,   OptionId::Device,   OptionId::Tcp,
                                            OptionId::Net,    OptionId::Portion,  OptionId::Phone,
                                            OptionId::AttemptsSeries, OptionId::Trace};

// The command's own options come first and the shared ones after them, an order that
// CommandSynopsis keeps. For clock that gives Set followed by the eleven link options.
std::vector<OptionId> linkOptionsAnd(std::initializer_list<OptionId> own) {
  std::vector<OptionId> options(own);
  options.insert(options.end(), kLinkOptions.begin(), kLinkOptions.end());
  return options;
}

// Shared by check and export. The word is stored as it stands and is never refused here, so a file
// that does not exist is not noticed at this point.
ArgumentSpec journalFile() {
  return {"FILE", ValueKind::File, {}, [](ToolOptions& options, const QString& word) -> Expected<Done> {
            options.journalPath = word;
            return Done{};
          }};
}

// Summaries are only marked for translation here and stay in the source language; CommandSummary
// translates them when asked. Rows copy kLinkOptions, so the first call must come after this
// file's constants are initialised, as it does for calls made from main onwards.
const std::vector<CommandSpec>& commands() {
  static const std::vector<CommandSpec> table = {
      {Command::Journal, "journal", false, {},
       QT_TRANSLATE_NOOP("Text", "read the controller's journal into FILE, byte for byte"),
       linkOptionsAnd({OptionId::Output, OptionId::HeadOnly, OptionId::Force, OptionId::Resume}), {OptionId::Output},
       RunLinkCommand},
      {Command::Flash, "flash", false, {}, QT_TRANSLATE_NOOP("Text", "read the software image into FILE"),
       linkOptionsAnd({OptionId::Output, OptionId::OddSize, OptionId::Force, OptionId::Resume}), {OptionId::Output},
       RunLinkCommand},
      {Command::Clock, "clock", false, {},
       QT_TRANSLATE_NOOP("Text", "read the controller clock, or set it with --set (the time set is printed)"),
       linkOptionsAnd({OptionId::Set}), {}, RunLinkCommand},
      {Command::Find, "find",
       false,
       {{"\"YYYY-MM-DD hh:mm:ss[.mmm]\"|last", ValueKind::Choice, {QStringLiteral("last")},
         [](ToolOptions& options, const QString& word) -> Expected<Done> {
           // The word last is matched exactly, case included, before a date is tried; what is
           // neither gives a message naming both forms.
           if (word == u"last") {
             options.findLast = true;
           } else if (const auto at = MomentOf(word, true)) {
             options.findAt = *at;
           } else {
             return problem(Text::tr("bad date \"%1\": find takes last or \"YYYY-MM-DD hh:mm:ss[.mmm]\"").arg(word));
           }
           return Done{};
         }}},
       QT_TRANSLATE_NOOP("Text", "find the journal record of a moment, or the last one: its number, then the "
                                    "window's text"),
       linkOptionsAnd({}), {}, RunLinkCommand},
      {Command::Info, "info", false, {},
       QT_TRANSLATE_NOOP("Text", "handler version, version text and journal summary"), linkOptionsAnd({}), {},
       RunLinkCommand},
      {Command::Power, "power", false, {}, QT_TRANSLATE_NOOP("Text", "supply voltage, frequency, temperature"),
       linkOptionsAnd({}), {}, RunLinkCommand},
      {Command::Vars, "vars",
       false,
       {{"START", ValueKind::Text, {},
         [](ToolOptions& options, const QString& word) -> Expected<Done> {
           // Both ends are allowed. WholeNumber gives no value for a word that is no number or
           // lies outside the range, and the message then quotes the word and the limit.
           const auto first = WholeNumber(word, 0, kMaxVariable);
           if (!first) return problem(Text::tr("bad first variable \"%1\": 0 to %2").arg(word).arg(kMaxVariable));
           options.firstVariable = static_cast<uint16_t>(*first);
           return Done{};
         }},
        {"COUNT", ValueKind::Text, {},
         [](ToolOptions& options, const QString& word) -> Expected<Done> {
           // Zero is refused, and the upper bound is the number of variables that fits into one
           // answer of 1024 bytes.
           const auto count = WholeNumber(word, 1, kMaxVariables);
           if (!count) return problem(Text::tr("bad count \"%1\": 1 to %2").arg(word).arg(kMaxVariables));
           options.variableCount = static_cast<uint16_t>(*count);
           return Done{};
         }}},
       QT_TRANSLATE_NOOP("Text", "COUNT variables from START: number, float, unsigned, bits, hexadecimal"),
       linkOptionsAnd({}), {}, RunLinkCommand},
      {Command::LinkCheck, "linkcheck", false, {},
       QT_TRANSLATE_NOOP("Text", "what the link is, how it behaves in a few seconds of small and large reads, "
                                    "and what that means: a journal's and a software image's read time at the "
                                    "best portion size, and advice"),
       linkOptionsAnd({}), {}, RunLinkCommand},
      {Command::Check, "check", false, {journalFile()},
       QT_TRANSLATE_NOOP("Text", "check and summarise a journal file, offline; only its header is read"),
       {OptionId::Json}, {}, RunCheck},
      {Command::Export, "export", false, {journalFile()},
       QT_TRANSLATE_NOOP("Text", "a journal file's records as CSV or JSON Lines, offline, to -o FILE or standard "
                                    "output"),
       {OptionId::Output, OptionId::From, OptionId::To, OptionId::Format, OptionId::Excel, OptionId::Force}, {},
       RunExport},
      {Command::Ports, "ports", false, {},
       QT_TRANSLATE_NOOP("Text", "COM1 to COM16: the link each maps to, and whether its device exists"),
       {OptionId::Json, OptionId::Port, OptionId::Device, OptionId::Tcp}, {}, RunPorts},
      {Command::Trace, "trace",
       false,
       {{"FILE", ValueKind::File, {},
         [](ToolOptions& options, const QString& word) -> Expected<Done> {
           options.tracePath = word;
           return Done{};
         }}},
       QT_TRANSLATE_NOOP("Text", "summarise a trace that --trace wrote, offline: exchanges, retries and their "
                                    "causes, failures by code as --stats counts them, the gaps and the slowest "
                                    "answers"),
       {OptionId::Json}, {}, RunTrace},
      {Command::Round, "round",
       false,
       {{"PLAN", ValueKind::File, {},
         [](ToolOptions& options, const QString& word) -> Expected<Done> {
           options.planPath = word;
           return Done{};
         }}},
       QT_TRANSLATE_NOOP("Text", "a servicing round: the tasks of every controller of PLAN, several lines at "
                                    "once, files in DIR/NAME/ (see Round plans below)"),
       {OptionId::Output, OptionId::Jobs, OptionId::Report, OptionId::OddSize, OptionId::Portion,
        OptionId::AttemptsSeries, OptionId::Json, OptionId::DriftLimit, OptionId::OffsetLimit, OptionId::Trace},
       {OptionId::Output}, RunRound},
      {Command::RoundLine, "round-line", true, {}, "", {OptionId::Output, OptionId::OddSize, OptionId::Portion,
                                                          OptionId::AttemptsSeries, OptionId::DriftLimit,
                                                          OptionId::OffsetLimit, OptionId::Trace},
       {OptionId::Output}, RunRoundLine},
      {Command::Help, "help", true, {}, "", {}, {}, RunHelp},
      {Command::Complete, "__complete", true, {}, "", {}, {}, RunComplete},
      {Command::Manual, "__manual", true, {}, "", {}, {}, RunManual},
  };
  return table;
}

// Levenshtein's distance between two words.
qsizetype distance(const QString& a, const QString& b) {
  // One row is enough: after step i, row[j] is the distance between the first i letters of a and
  // the first j of b. The loop starts from an empty a, where reaching j letters takes j
  // insertions.
  std::vector<qsizetype> row(static_cast<std::size_t>(b.size() + 1));
  for (qsizetype j = 0; j <= b.size(); ++j) row[static_cast<std::size_t>(j)] = j;
  for (qsizetype i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value one column to the left, which is about to be overwritten.
    qsizetype diagonal = row[0];
    row[0] = i;
    for (qsizetype j = 1; j <= b.size(); ++j) {
      // Read before the cell is replaced, since it is needed twice: as the cost of a deletion now
      // and as the diagonal of the next column.
      const qsizetype above = row[static_cast<std::size_t>(j)];
      const qsizetype replaced = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      // The cheapest of deleting a letter, inserting one, or replacing one, which is free when the
      // letters agree. Swapped neighbours cost two: flahs is 2 away from flash, while clok is 1
      // away from clock.
      row[static_cast<std::size_t>(j)] =
          std::min({above + 1, row[static_cast<std::size_t>(j - 1)] + 1, replaced});
      diagonal = above;
    }
  }
  return row.back();
}

}  // namespace

std::span<const CommandSpec> CommandTable() { return commands(); }

// The search result is followed without a check for the end, so each Command value passed in needs
// a row in the table; add the row together with a new value.
const CommandSpec& CommandOf(Command command) {
  return *std::ranges::find_if(commands(), [command](const CommandSpec& spec) { return spec.command == command; });
}

// The match is exact and case-sensitive, and rows with an empty summary, such as __complete, are
// found too. An unknown name gives null, which the caller has to check.
const CommandSpec* CommandNamed(const QString& name) {
  for (const CommandSpec& spec : commands()) {
    if (name == QLatin1String(spec.name)) return &spec;
  }
  return nullptr;
}

QString CommandName(Command command) { return QString::fromLatin1(CommandOf(command).name); }

// Help is taken by every command although no row lists it, so a row need not mention it.
bool CommandTakes(const CommandSpec& command, OptionId option) {
  return option == OptionId::Help || std::ranges::find(command.options, option) != command.options.end();
}

QString CommandSynopsis(const CommandSpec& command) {
  QStringList parts{QString::fromLatin1(command.name)};
  for (const ArgumentSpec& argument : command.arguments) parts << QString::fromLatin1(argument.placeholder);
  for (const OptionId id : command.options) {
    const OptionSpec& option = OptionOf(id);
    // Options of the link and output groups are left out, which keeps the line short for commands
    // that take the whole shared list.
    if (option.group == OptionGroup::Link || option.group == OptionGroup::Output) continue;
    const QString synopsis = OptionSynopsisOf(command, id);
    // A required option is shown bare and an optional one in square brackets, so a row's required
    // list must repeat the option that its options list already holds.
    const bool required = std::ranges::find(command.required, id) != command.required.end();
    parts << (required ? synopsis : QStringLiteral("[%1]").arg(synopsis));
  }
  return parts.join(u' ');
}

QString CommandSummary(const CommandSpec& command) { return Text::tr(command.summary); }

// Round and round-line write into a folder, so for them alone the output option reads -o DIR;
// otherwise the text is the option's general one.
QString OptionSynopsisOf(const CommandSpec& command, OptionId option) {
  const bool folder = command.command == Command::Round || command.command == Command::RoundLine;
  if (folder && option == OptionId::Output) return QStringLiteral("-o DIR");
  return OptionSynopsis(OptionOf(option));
}

const std::vector<OptionId>& LinkCommandOptions() { return kLinkOptions; }

QString NearestName(const QString& word, const QStringList& names) {
  QString nearest;
  // A third of the word's length may differ, but at least 2 letters: 2 for a word of six, 4 for
  // one of twelve. The 1 is added because the comparison below is strict. So exprot, 2 away from
  // export, is close enough.
  qsizetype best = std::max<qsizetype>(2, word.size() / 3) + 1;
  for (const QString& name : names) {
    const qsizetype apart = distance(word, name);
    // Being strict, it keeps the earlier of two equally near names. If none is near enough, or the
    // list is empty, the result stays an empty string.
    if (apart < best) {
      best = apart;
      nearest = name;
    }
  }
  return nearest;
}

}  // namespace ctltool
