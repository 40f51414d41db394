/*
 * Defines the options of the command line as one table and answers questions about it. A row joins
 * an option's names, its help and a function that checks the value typed and stores it in
 * ToolOptions; a value it cannot take comes back as a Problem with text for the user. OptionNamed
 * finds the row for a typed name and OptionOf the row for an id, while OptionHelp and
 * OptionSynopsis turn a row into text. WholeNumber and MomentOf are the parsers the rows share
 * with other callers. Limits and defaults shown in the help are computed from the constants in
 * use, not typed into the text.
 */
#include "ctltool/option_table.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

#include "ctlaccess/services/flash_readout.h"
#include "ctltool/exit_codes.h"
#include "ctltool/tool_text.h"
#include "link/port_settings.h"
#include "wire/protocol.h"
#include "zarven/journal_reader.h"

namespace ctltool {
namespace {

using platform::Done;
using platform::Expected;
using platform::Problem;

// This limit and the next each serve three places: the check of the value, the message about a bad
// one and the help. A change here reaches all of them.
constexpr int kMaxAttemptsSeries = 1000;
constexpr int kMaxJobs = 64;

// Makes a text the failed result of a row's function; the second member of Problem stays empty.
Expected<Done> problem(const QString& text) { return Problem{text, {}}; }


// The word auto has to stay first: the help of --portion drops the first entry to list only the
// fixed sizes, while its error message lists them all.
QStringList portionChoices() {
  QStringList choices{QStringLiteral("auto")};
  for (const uint16_t size : ctlaccess::PortionSizes) choices << QString::number(size);
  return choices;
}

// The names in port order. The help and the error message of --port take the first and the last as
// the ends of the range, so the order matters.
QStringList portNames() {
  QStringList names;
  for (int port = 0; port < linklib::kPortCount; ++port) names << linklib::portName(port);
  return names;
}

// An export's bound: a date and time as find takes it, 'T' between them as
// the export writes them, or a date alone for the start of that day.
std::optional<zarven::RecordTime> exportBound(const QString& text) {
  // The time of day is one optional group: hours, minutes and seconds come together or not at all,
  // and milliseconds only after them, as exactly three digits. So "2024-03-05 10:20" is refused.
  static const QRegularExpression moment(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{3}))?)?$"));
  const QRegularExpressionMatch match = moment.match(text);
  if (!match.hasMatch()) return std::nullopt;
  // A group that took no part in the match gives an empty string, which toUInt turns into 0. That
  // is how "2024-03-05" becomes 00:00:00.000 of that day. Two digits are at most 99, so the cast
  // to eight bits loses nothing.
  auto field = [&match](int index) { return static_cast<uint8_t>(match.captured(index).toUInt()); };
  const zarven::RecordTime time{static_cast<uint16_t>(match.captured(1).toUInt()), field(2), field(3), field(4),
                                field(5), field(6), static_cast<uint16_t>(match.captured(7).toUInt())};
  // The pattern looks at digits only and lets a month 13 through; such a date is turned away here.
  if (!zarven::isCalendarTime(time)) return std::nullopt;
  return time;
}

// For an option that stores nothing in ToolOptions and takes no value, as --help does: it accepts
// and leaves the options as they are.
Expected<Done> flag(ToolOptions&, const QString&) { return Done{}; }

// A threshold: a positive decimal number, at most `highest`.
std::optional<double> limitOf(const QString& text, double highest) {
  static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,6})?$"));
  if (!decimal.match(text).hasMatch()) return std::nullopt;
  const double value = text.toDouble();
  // Zero matches the pattern, so it is refused here; `highest` itself is still allowed.
  if (value <= 0 || value > highest) return std::nullopt;
  return value;
}

constexpr double kHighestDriftLimit = 1e6;    // ppm: a clock that runs twice as fast
constexpr double kHighestOffsetLimit = 1e8;   // seconds: about three years

// The rows are built before main runs, when no translation is installed yet. That is why the help
// is only marked for translation here and translated in OptionHelp when it is shown. The size of
// the array follows from the rows, so a new one needs no count changed.
const std::array kOptions = {
    OptionSpec{OptionId::Output, "-o", nullptr, ValueKind::File, "FILE", {},
               QT_TRANSLATE_NOOP("Text", "the file to write, never a link, device, pipe or socket (round: the "
                                            "folder DIR of its files; export: standard output when not given or -)"),
               {},
               OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // An empty path already means that no -o was given, and RunExport would then
                 // write to standard output. A name of "-" is stored as it is, and RunExport gives
                 // it that same meaning.
                 if (value.isEmpty()) return problem(Text::tr("option -o needs a file name"));
                 options.outputPath = value;
                 return Done{};
               }},
    OptionSpec{OptionId::Force, "--force", nullptr, ValueKind::None, nullptr, {},
               QT_TRANSLATE_NOOP("Text", "replace an existing FILE; without it an existing FILE is kept and "
                                            "nothing is read"), {},
               OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString&) -> Expected<Done> {
                 // RunExport uses this twice: when it examines the target before reading, and when
                 // it opens the output file with replacing allowed or refused.
                 options.force = true;
                 return Done{};
               }},
    OptionSpec{OptionId::Resume, "--resume", nullptr, ValueKind::None, nullptr, {},
               QT_TRANSLATE_NOOP("Text", "keep what comes whole in FILE.partial as it comes, described by "
                                            "FILE.partial.json, whatever ends the read; go on from there when the "
                                            "controller still reports the same sizes and journal header, and "
                                            "otherwise start over and say why"), {},
               OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString&) -> Expected<Done> {
                 options.resume = true;
                 return Done{};
               }},
    OptionSpec{OptionId::HeadOnly, "--head-only", nullptr, ValueKind::None, nullptr, {},
               QT_TRANSLATE_NOOP("Text", "read only the journal's header"), {}, OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString&) -> Expected<Done> {
                 options.headOnly = true;
                 return Done{};
               }},
    OptionSpec{OptionId::OddSize, "--odd-size", nullptr, ValueKind::Choice, "standard|reported",
               {QStringLiteral("standard"), QStringLiteral("reported")},
               QT_TRANSLATE_NOOP("Text", "a software image whose size is neither %1 nor %2 KiB is read at the "
                                            "standard size or at the size reported; without it nothing is read "
                                            "(exit code %3)"), {QString::number(ctlaccess::StandardFlashSize / 1024), QString::number(ctlaccess::AltFlashSize / 1024), QString::number(ExitQuestionUnanswered)},
               OptionGroup::Command, nullptr, true,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // Only these two words set an answer. Without the option oddSize keeps its
                 // initial value, so an unanswered question stays distinct from both answers.
                 if (value == u"standard") {
                   options.oddSize = OddSizeAnswer::Standard;
                 } else if (value == u"reported") {
                   options.oddSize = OddSizeAnswer::Reported;
                 } else {
                   return problem(Text::tr("--odd-size takes standard or reported, not \"%1\"").arg(value));
                 }
                 return Done{};
               }},
    OptionSpec{OptionId::Set, "--set", nullptr, ValueKind::Text, "now|\"YYYY-MM-DD hh:mm:ss\"", {QStringLiteral("now")},
               QT_TRANSLATE_NOOP("Text", "set the controller clock to the PC's time or to the moment given"), {},
               OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // Two fields carry the request: setClock says that the clock is to be set, and
                 // clockSetting to what. The word now sets only the first, so the moment is left
                 // open here rather than taken from the PC's clock while the options are parsed.
                 options.setClock = true;
                 if (value == u"now") return Done{};
                 // Milliseconds are not allowed here, so "2024-03-05 10:20:30.500" is refused
                 // although --from would take it.
                 options.clockSetting = MomentOf(value, false);
                 if (!options.clockSetting) {
                   return problem(Text::tr("bad date \"%1\": --set takes now or \"YYYY-MM-DD hh:mm:ss\"").arg(value));
                 }
                 return Done{};
               }},
    OptionSpec{OptionId::From, "--from", nullptr, ValueKind::Text, "T", {},
               QT_TRANSLATE_NOOP("Text", "only the records stamped at T or later; T is \"YYYY-MM-DD "
                                            "hh:mm:ss[.mmm]\", or a date alone for the start of that day"), {},
               OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // Each bound is checked alone, since the other may not have been parsed yet.
                 // Bounds the other way round therefore pass here, and RunExport explains them
                 // once it finds no record.
                 options.from = exportBound(value);
                 if (!options.from) {
                   return problem(Text::tr("bad date \"%1\": --from takes \"YYYY-MM-DD[ hh:mm:ss[.mmm]]\"").arg(value));
                 }
                 return Done{};
               }},
    OptionSpec{OptionId::To, "--to", nullptr, ValueKind::Text, "T", {},
               QT_TRANSLATE_NOOP("Text", "only the records stamped at T or earlier, T as --from takes it"), {},
               OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // A date alone is the start of its day here too: --to 2024-03-05 ends at
                 // 00:00:00.000 of the 5th and leaves out the rest of that day.
                 options.to = exportBound(value);
                 if (!options.to) {
                   return problem(Text::tr("bad date \"%1\": --to takes \"YYYY-MM-DD[ hh:mm:ss[.mmm]]\"").arg(value));
                 }
                 return Done{};
               }},
    OptionSpec{OptionId::Format, "--format", nullptr, ValueKind::Choice, "csv|jsonl",
               {QStringLiteral("csv"), QStringLiteral("jsonl")},
               QT_TRANSLATE_NOOP("Text", "CSV (RFC 4180, UTF-8) or JSON Lines (default csv)"), {},
               OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 if (value != u"csv" && value != u"jsonl") {
                   return problem(Text::tr("--format takes csv or jsonl, not \"%1\"").arg(value));
                 }
                 // Only two words get this far, so what is not csv is jsonl. Just the format
                 // member is set, which lets --excel stand before or after --format on the command
                 // line.
                 options.exportFormat.format = value == u"csv" ? zarven::ExportFormat::Csv : zarven::ExportFormat::Jsonl;
                 return Done{};
               }},
    OptionSpec{OptionId::Excel, "--excel", nullptr, ValueKind::None, nullptr, {},
               QT_TRANSLATE_NOOP("Text", "CSV for a Russian spreadsheet: semicolons, a decimal comma and a "
                                            "byte-order mark"), {},
               OptionGroup::Command, nullptr, false,
               [](ToolOptions& options, const QString&) -> Expected<Done> {
                 options.exportFormat.excel = true;
                 return Done{};
               }},
    OptionSpec{OptionId::Jobs, "--jobs", nullptr, ValueKind::Number, "N", {},
               QT_TRANSLATE_NOOP("Text", "serve up to N lines at once, 1 to %1, each in a process of its own "
                                            "(default %2)"), {QString::number(kMaxJobs), QString::number(kDefaultJobs)},
               OptionGroup::Round, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // The number comes back as 64 bits; the bounds of 1 to kMaxJobs are what make the
                 // cast to int below lossless.
                 const auto number = WholeNumber(value, 1, kMaxJobs);
                 if (!number) return problem(Text::tr("bad --jobs \"%1\": 1 to %2").arg(value).arg(kMaxJobs));
                 options.jobs = static_cast<int>(*number);
                 return Done{};
               }},
    OptionSpec{OptionId::Report, "--report", nullptr, ValueKind::File, "FILE", {},
               QT_TRANSLATE_NOOP("Text", "write the round's report to FILE, one JSON object a line per task; "
                                            "FILE is replaced"), {},
               OptionGroup::Round, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // A file name that is empty is refused here, where the message can still name the
                 // option at fault.
                 if (value.isEmpty()) return problem(Text::tr("option --report needs a file name"));
                 options.reportPath = value;
                 return Done{};
               }},
    OptionSpec{OptionId::Json, "--json", nullptr, ValueKind::None, nullptr, {},
               QT_TRANSLATE_NOOP("Text", "one JSON object with typed fields (numbers as numbers, time stamps in "
                                            "ISO 8601) in place of the window's texts"), {},
               OptionGroup::Output, nullptr, false,
               [](ToolOptions& options, const QString&) -> Expected<Done> {
                 options.json = true;
                 return Done{};
               }},
    OptionSpec{OptionId::Progress, "--progress", nullptr, ValueKind::None, nullptr, {},
               QT_TRANSLATE_NOOP("Text", "show a transfer's progress on standard error even when it is no "
                                            "terminal (on a terminal it is always shown)"), {},
               OptionGroup::Output, nullptr, false,
               [](ToolOptions& options, const QString&) -> Expected<Done> {
                 options.progress = true;
                 return Done{};
               }},
    OptionSpec{OptionId::Stats, "--stats", nullptr, ValueKind::None, nullptr, {},
               QT_TRANSLATE_NOOP("Text", "the run's link statistics on standard error at the end: requests, "
                                            "answers, bytes each way, time and data rate, when answers began and "
                                            "what an attempt without one cost, failures by code, and the portion "
                                            "sizes chosen with the damage at each"), {},
               OptionGroup::Output, nullptr, false,
               [](ToolOptions& options, const QString&) -> Expected<Done> {
                 options.stats = true;
                 return Done{};
               }},
    OptionSpec{OptionId::Port, "--port", nullptr, ValueKind::Port, "COMn", portNames(),
               QT_TRANSLATE_NOOP("Text", "the port, %1 to %2 (default %3)"), {portNames().first(), portNames().last(), linklib::portName(ctlaccess::LinkContext{}.Port)}, OptionGroup::Link, nullptr,
               false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // The port is kept as a number, the form in which RunPorts hands it to
                 // overrideVariable; the name is only for the user's eyes.
                 const auto port = linklib::portFromName(value);
                 if (!port) return problem(Text::tr("bad port \"%1\": %2 to %3").arg(value, portNames().first(), portNames().last()));
                 options.port = *port;
                 return Done{};
               }},
    OptionSpec{OptionId::Device, "--device", nullptr, ValueKind::File, "PATH[,BAUD]", {},
               QT_TRANSLATE_NOOP("Text", "map the port to this serial device for this run"), {}, OptionGroup::Link,
               "--device", false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // What the link would not take would leave the port on its
                 // own settings: a bad address is the user's mistake, told now.
                 if (value.isEmpty() || !linklib::parseLinkAddress(value)) {
                   return problem(Text::tr("bad --device \"%1\": PATH[,BAUD], BAUD a standard rate").arg(value));
                 }
                 // The parsed address is dropped and the text is kept, because RunPorts passes the
                 // mapping on as text, through the environment.
                 options.device = value;
                 return Done{};
               }},
    OptionSpec{OptionId::Tcp, "--tcp", nullptr, ValueKind::Text, "HOST:PORT", {},
               QT_TRANSLATE_NOOP("Text", "map the port to this serial device server for this run"), {},
               OptionGroup::Link, "--device", false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // The host may hold no colon, so there is exactly one in the value, and no comma,
                 // which in a --device value sets off the baud rate. An IPv6 address written with
                 // colons is therefore refused.
                 static const QRegularExpression hostPort(QStringLiteral("^[^\\s:,]+:[0-9]{1,5}$"));
                 // Five digits still allow 99999, so the part after the colon is also held to 1 to
                 // 65535.
                 if (!hostPort.match(value).hasMatch() || !WholeNumber(value.section(u':', 1), 1, UINT16_MAX)) {
                   return problem(Text::tr("bad --tcp \"%1\": HOST:PORT").arg(value));
                 }
                 // A server shares the field of --device and is told apart by its prefix:
                 // "server:4001" is stored as "tcp:server:4001". Code that reads the mapping thus
                 // has one field to look at, whichever option set it.
                 options.device = QStringLiteral("tcp:") + value;
                 return Done{};
               }},
    OptionSpec{OptionId::Net, "--net", nullptr, ValueKind::Number, "N", {},
               QT_TRANSLATE_NOOP("Text", "network number of the controller, %1 to %2 (default %3)"), {QString::number(wire::kMinNetNumber), QString::number(wire::kMaxNetNumber), QString::number(ctlaccess::kDefaultNetNumber)},
               OptionGroup::Link, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // The bounds are the wire protocol's own constants, used again in the message
                 // below and in the help, so all three name the same range.
                 const auto number = WholeNumber(value, wire::kMinNetNumber, wire::kMaxNetNumber);
                 if (!number) {
                   return problem(Text::tr("bad network number \"%1\": %2 to %3")
                                      .arg(value)
                                      .arg(wire::kMinNetNumber)
                                      .arg(wire::kMaxNetNumber));
                 }
                 options.netNumber = static_cast<uint8_t>(*number);
                 return Done{};
               }},
    OptionSpec{OptionId::Portion, "--portion", nullptr, ValueKind::Choice, "auto|N", portionChoices(),
               QT_TRANSLATE_NOOP("Text", "portion size of a transfer: auto (the default) moves among the sizes "
                                            "as the line's measured noise pays best; or a fixed size: %1"), {portionChoices().mid(1).join(QStringLiteral(", "))},
               OptionGroup::Link, nullptr, true,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // Handled before the number is parsed, since WholeNumber takes digits only.
                 // portionSize is left as it was, as auto does not go by a size the user gave.
                 if (value == u"auto") {
                   options.portionAuto = true;
                   return Done{};
                 }
                 const auto number = WholeNumber(value, 1, UINT16_MAX);
                 // The range is tested before the cast to 16 bits. Otherwise 65792 would wrap to
                 // 256 and be looked up as that size. A negative item means the number is not
                 // among the portion sizes, so being in range is not enough.
                 if (!number || ctlaccess::PortionSizeItemOf(static_cast<uint16_t>(*number)) < 0) {
                   return problem(Text::tr("bad portion size \"%1\": %2").arg(value, portionChoices().join(u' ')));
                 }
                 // Cleared explicitly: without this a fixed size would be stored but auto would
                 // stay in force if it was on already.
                 options.portionAuto = false;
                 options.portionSize = static_cast<uint16_t>(*number);
                 return Done{};
               }},
    OptionSpec{OptionId::Phone, "--phone", nullptr, ValueKind::Text, "NUMBER", {},
               QT_TRANSLATE_NOOP("Text", "dial this number through a modem"), {}, OptionGroup::Link, nullptr, false,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 options.phone = value;
                 return Done{};
               }},
    OptionSpec{OptionId::AttemptsSeries, "--attempts-series", nullptr, ValueKind::Number, "N", {},
               QT_TRANSLATE_NOOP("Text", "series of ten attempts before a failing exchange is given up, 1 to "
                                            "%1 (default %2)"), {QString::number(kMaxAttemptsSeries), QString::number(kDefaultAttemptsSeries)},
               OptionGroup::Link, nullptr, true,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // The value counts series, not attempts: 3 lets a failing exchange go on for up
                 // to 30 attempts.
                 const auto number = WholeNumber(value, 1, kMaxAttemptsSeries);
                 if (!number) {
                   return problem(Text::tr("bad --attempts-series \"%1\": 1 to %2").arg(value).arg(kMaxAttemptsSeries));
                 }
                 options.attemptsSeries = static_cast<int>(*number);
                 return Done{};
               }},
    OptionSpec{OptionId::Trace, "--trace", nullptr, ValueKind::File, "FILE", {},
               QT_TRANSLATE_NOOP("Text", "write the link's traffic to FILE as it goes, for support: every frame "
                                            "each way, the noise and how each exchange ended; FILE must not exist "
                                            "(round: a file of that name in the folder of each line's first "
                                            "controller)"), {},
               OptionGroup::Link, nullptr, true,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 if (value.isEmpty()) return problem(Text::tr("option --trace needs a file name"));
                 // The trace command uses this field too, but as the file to read: RunTrace opens
                 // it, whereas with --trace it names a file to be written.
                 options.tracePath = value;
                 return Done{};
               }},
    OptionSpec{OptionId::DriftLimit, "--drift-limit", nullptr, ValueKind::Text, "PPM", {},
               QT_TRANSLATE_NOOP("Text", "flag a controller clock that drifts more than PPM millionths from one "
                                            "visit to the next (default %1, about %2 s a day)"),
               {QString::number(ctlaccess::ClockThresholds{}.driftPpm),
                QString::number(ctlaccess::ClockThresholds{}.driftPpm * 86400 / 1e6, 'f', 1)},
               OptionGroup::Round, nullptr, true,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // The help gives the default both in ppm and in seconds a day, worked out as ppm
                 // * 86400 / 1e6. A default of 50 ppm would be 4.32 s and be shown as 4.3.
                 const auto limit = limitOf(value, kHighestDriftLimit);
                 if (!limit) return problem(Text::tr("bad --drift-limit \"%1\": a number of ppm above 0").arg(value));
                 options.clockThresholds.driftPpm = *limit;
                 return Done{};
               }},
    OptionSpec{OptionId::OffsetLimit, "--offset-limit", nullptr, ValueKind::Text, "SECONDS", {},
               QT_TRANSLATE_NOOP("Text", "flag a controller clock that is off this computer's by more than "
                                            "SECONDS (default %1)"), {QString::number(ctlaccess::ClockThresholds{}.offset)},
               OptionGroup::Round, nullptr, true,
               [](ToolOptions& options, const QString& value) -> Expected<Done> {
                 // The unit is seconds and fractions are allowed, so 0.5 is a valid limit. The
                 // default in the help is read from a fresh ClockThresholds, the same type that
                 // holds the value stored here.
                 const auto limit = limitOf(value, kHighestOffsetLimit);
                 if (!limit) return problem(Text::tr("bad --offset-limit \"%1\": a number of seconds above 0").arg(value));
                 options.clockThresholds.offset = *limit;
                 return Done{};
               }},
    OptionSpec{OptionId::Help, "--help", "-h", ValueKind::None, nullptr, {},
               QT_TRANSLATE_NOOP("Text", "show this help (after a command: that command's) and end"), {},
               OptionGroup::Output, nullptr, false, flag},
};

}  // namespace

// Reads a whole number without a sign, with both bounds included. The caller chooses bounds that
// fit the type it casts to, since the result is 64 bits wide. No value is returned both for text
// that is no number and for a number out of range, so a message has to cover both cases.
std::optional<int64_t> WholeNumber(const QString& text, int64_t low, int64_t high) {
  // Ten digits at most keep the value far below the limit of 64 bits, so the conversion cannot
  // overflow. Leading zeros are accepted: "007" is 7.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const int64_t value = text.toLongLong();
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The span only views the table. The rows live as long as the program, so references and pointers
// to them may be kept.
std::span<const OptionSpec> OptionTable() { return kOptions; }

// Needs a row for the id it is given: the search result is dereferenced directly. A new OptionId
// therefore has to get its row in the table before anything asks for it here.
const OptionSpec& OptionOf(OptionId id) {
  return *std::ranges::find_if(kOptions, [id](const OptionSpec& option) { return option.id == id; });
}

// The name has to match in full, with its dashes and in the same case; "-h" finds the row of
// --help through its alias. Null means that no option has this name, and the caller has to test
// for it.
const OptionSpec* OptionNamed(const QString& name) {
  for (const OptionSpec& option : kOptions) {
    if (name == QLatin1String(option.name) || (option.alias != nullptr && name == QLatin1String(option.alias))) {
      return &option;
    }
  }
  return nullptr;
}

QString OptionHelp(const OptionSpec& option) {
  QString help = Text::tr(option.help);
  // Each call of arg fills the lowest numbered place still open, so helpValues must stand in the
  // order of %1, %2 and so on, one value for each place. In the help of --jobs the first value is
  // the limit and the second the default. A translation may move the places about, as the numbers
  // and not the positions decide.
  for (const QString& value : option.helpValues) help = help.arg(value);
  return help;
}

// Gives the form shown in help, such as "--net N". An option without a placeholder takes no value
// and is shown by its name alone.
QString OptionSynopsis(const OptionSpec& option) {
  const QString name = QString::fromLatin1(option.name);
  return option.placeholder == nullptr ? name : name + u' ' + QString::fromLatin1(option.placeholder);
}

// Reads a moment in the PC's local time. `milliseconds` allows a fraction but does not demand it:
// with true, a text without one is accepted as well.
std::optional<QDateTime> MomentOf(const QString& text, bool milliseconds) {
  static const QRegularExpression plain(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
  static const QRegularExpression precise(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"));
  // The pattern fixes the number of digits in each field, and the conversion then decides whether
  // such a moment exists. "2024-02-30 10:00:00" fits the pattern, gives an invalid QDateTime and
  // ends as no value. The two patterns exclude each other, so a text that fits the first need not
  // be tried against the second.
  if (plain.match(text).hasMatch()) {
    QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.isValid()) return value;
  } else if (milliseconds && precise.match(text).hasMatch()) {
    QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (value.isValid()) return value;
  }
  return std::nullopt;
}

}  // namespace ctltool
