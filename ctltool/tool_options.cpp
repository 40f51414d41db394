#include "ctltool/tool_options.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>

#include "link/port_settings.h"

namespace ctltool {
namespace {

constexpr int kMaxAttemptsSeries = 1000;
constexpr int kMaxJobs = 64;
// An answer carries at most 1024 data bytes.
constexpr int kMaxVariables = 1024 / kVariableBytes;

const std::map<QString, Command>& commandNames() {
  static const std::map<QString, Command> names{
      {QStringLiteral("journal"), Command::Journal}, {QStringLiteral("flash"), Command::Flash},
      {QStringLiteral("clock"), Command::Clock},     {QStringLiteral("find"), Command::Find},
      {QStringLiteral("info"), Command::Info},       {QStringLiteral("power"), Command::Power},
      {QStringLiteral("vars"), Command::Vars},       {QStringLiteral("check"), Command::Check},
      {QStringLiteral("ports"), Command::Ports},     {QStringLiteral("round"), Command::Round},
      {QStringLiteral("round-line"), Command::RoundLine},
  };
  return names;
}

// A whole decimal number within [low, high], nothing else.
std::optional<int64_t> boundedNumber(const QString& text, int64_t low, int64_t high) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const int64_t value = text.toLongLong();
  if (value < low || value > high) return std::nullopt;
  return value;
}

// "YYYY-MM-DD hh:mm:ss", with ".mmm" when `milliseconds` allows it; only a
// date and time that exist.
std::optional<QDateTime> moment(const QString& text, bool milliseconds) {
  static const QRegularExpression plain(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
  static const QRegularExpression precise(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}$"));
  if (plain.match(text).hasMatch()) {
    QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.isValid()) return value;
  } else if (milliseconds && precise.match(text).hasMatch()) {
    QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (value.isValid()) return value;
  }
  return std::nullopt;
}

// The options a round passes on to the commands of each line.
const QStringList& lineOptionNames() {
  static const QStringList names{QStringLiteral("--portion"), QStringLiteral("--attempts-series"),
                                 QStringLiteral("--odd-size")};
  return names;
}

// Which options each command takes besides the link options. A round's plan
// names the link of each controller.
bool takes(Command command, const QString& option) {
  const bool round = command == Command::Round || command == Command::RoundLine;
  const bool read = command == Command::Journal || command == Command::Flash;
  if (option == u"-o") return read || round;
  if (option == u"--force" || option == u"--resume") return read;
  if (option == u"--head-only") return command == Command::Journal;
  if (option == u"--odd-size") return command == Command::Flash || round;
  if (option == u"--set") return command == Command::Clock;
  if (option == u"--jobs" || option == u"--report") return command == Command::Round;
  if (option == u"--json") return command != Command::RoundLine;
  if (round) return lineOptionNames().contains(option);
  return true;
}

}  // namespace

QString CommandName(Command command) {
  for (const auto& [name, named] : commandNames()) {
    if (named == command) return name;
  }
  return QStringLiteral("help");
}

ParsedArguments ParseArguments(const QStringList& arguments) {
  ToolOptions options;
  auto fail = [](const QString& problem) { return ParsedArguments{std::nullopt, problem}; };
  if (arguments.isEmpty()) return fail(QStringLiteral("no command given"));
  if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
    return ParsedArguments{options, {}};
  }

  static const QStringList withValue{QStringLiteral("-o"),       QStringLiteral("--odd-size"),
                                     QStringLiteral("--set"),    QStringLiteral("--port"),
                                     QStringLiteral("--device"), QStringLiteral("--tcp"),
                                     QStringLiteral("--net"),    QStringLiteral("--portion"),
                                     QStringLiteral("--phone"),  QStringLiteral("--attempts-series"),
                                     QStringLiteral("--jobs"),   QStringLiteral("--report")};
  static const QStringList flags{QStringLiteral("--force"), QStringLiteral("--progress"), QStringLiteral("--stats"),
                                 QStringLiteral("--json"), QStringLiteral("--head-only"), QStringLiteral("--resume")};
  // Options and the command in any order; the first word that is no option
  // nor an option's value is the command.
  QString commandWord;
  QStringList positional;
  QStringList given;
  std::map<QString, QString> values;
  for (qsizetype index = 0; index < arguments.size(); ++index) {
    const QString& argument = arguments[index];
    if (!argument.startsWith(u'-') || argument == u"-") {
      if (commandWord.isNull()) {
        commandWord = argument;
      } else {
        positional.push_back(argument);
      }
      continue;
    }
    if (flags.contains(argument)) {
      given.push_back(argument);
      continue;
    }
    if (!withValue.contains(argument)) return fail(QStringLiteral("unknown option %1").arg(argument));
    if (index + 1 >= arguments.size()) return fail(QStringLiteral("option %1 needs a value").arg(argument));
    const QString value = arguments[++index];
    if (argument == u"--tcp") {
      static const QRegularExpression hostPort(QStringLiteral("^[^\\s:,]+:[0-9]{1,5}$"));
      if (!hostPort.match(value).hasMatch() || !boundedNumber(value.section(u':', 1), 1, UINT16_MAX)) {
        return fail(QStringLiteral("bad --tcp \"%1\": HOST:PORT").arg(value));
      }
    }
    // --device and --tcp both name the port's link.
    const QString key = argument == u"--tcp" ? QStringLiteral("--device") : argument;
    const QString spelled = argument == u"--tcp" ? QStringLiteral("tcp:") + value : value;
    const auto earlier = values.find(key);
    if (earlier != values.end() && earlier->second != spelled) {
      return fail(QStringLiteral("option %1 given twice with different values").arg(argument));
    }
    values[key] = spelled;
    given.push_back(argument);
    if (lineOptionNames().contains(argument) && !options.lineOptions.contains(argument)) {
      options.lineOptions << argument << value;
    }
  }
  if (commandWord.isNull()) return fail(QStringLiteral("no command given"));
  const auto named = commandNames().find(commandWord);
  if (named == commandNames().end()) return fail(QStringLiteral("unknown command \"%1\"").arg(commandWord));
  options.command = named->second;
  for (const QString& option : given) {
    if (!takes(options.command, option)) {
      return fail(QStringLiteral("option %1 does not belong to command %2").arg(option, commandWord));
    }
  }
  options.force = given.contains(QStringLiteral("--force"));
  options.progress = given.contains(QStringLiteral("--progress"));
  options.stats = given.contains(QStringLiteral("--stats"));
  options.json = given.contains(QStringLiteral("--json"));
  options.headOnly = given.contains(QStringLiteral("--head-only"));
  options.resume = given.contains(QStringLiteral("--resume"));

  for (const auto& [argument, value] : values) {
    if (argument == u"-o") {
      if (value.isEmpty()) return fail(QStringLiteral("option -o needs a file name"));
      options.outputPath = value;
    } else if (argument == u"--odd-size") {
      if (value == u"standard") {
        options.oddSize = OddSizeAnswer::Standard;
      } else if (value == u"reported") {
        options.oddSize = OddSizeAnswer::Reported;
      } else {
        return fail(QStringLiteral("--odd-size takes standard or reported, not \"%1\"").arg(value));
      }
    } else if (argument == u"--set") {
      options.setClock = true;
      if (value != u"now") {
        options.clockSetting = moment(value, false);
        if (!options.clockSetting) {
          return fail(QStringLiteral("bad date \"%1\": --set takes now or \"YYYY-MM-DD hh:mm:ss\"").arg(value));
        }
      }
    } else if (argument == u"--port") {
      const auto port = linklib::portFromName(value);
      if (!port) return fail(QStringLiteral("bad port \"%1\": COM1 to COM%2").arg(value).arg(linklib::kPortCount));
      options.port = *port;
    } else if (argument == u"--device") {
      if (value.isEmpty()) return fail(QStringLiteral("option --device needs PATH[,BAUD]"));
      options.device = value;
    } else if (argument == u"--net") {
      const auto number = boundedNumber(value, 1, 250);
      if (!number) return fail(QStringLiteral("bad network number \"%1\": 1 to 250").arg(value));
      options.netNumber = static_cast<uint8_t>(*number);
    } else if (argument == u"--portion" && value == u"auto") {
      options.portionAuto = true;
    } else if (argument == u"--portion") {
      const auto number = boundedNumber(value, 1, UINT16_MAX);
      if (!number || std::ranges::find(ctlaccess::PortionSizes, *number) == ctlaccess::PortionSizes.end()) {
        return fail(
            QStringLiteral("bad portion size \"%1\": auto, 16, 32, 64, 128, 256, 512, 1000 or 1024").arg(value));
      }
      options.portionAuto = false;
      options.portionSize = static_cast<uint16_t>(*number);
    } else if (argument == u"--phone") {
      options.phone = value;
    } else if (argument == u"--jobs") {
      const auto number = boundedNumber(value, 1, kMaxJobs);
      if (!number) return fail(QStringLiteral("bad --jobs \"%1\": 1 to %2").arg(value).arg(kMaxJobs));
      options.jobs = static_cast<int>(*number);
    } else if (argument == u"--report") {
      if (value.isEmpty()) return fail(QStringLiteral("option --report needs a file name"));
      options.reportPath = value;
    } else if (argument == u"--attempts-series") {
      const auto number = boundedNumber(value, 1, kMaxAttemptsSeries);
      if (!number) {
        return fail(QStringLiteral("bad --attempts-series \"%1\": 1 to %2").arg(value).arg(kMaxAttemptsSeries));
      }
      options.attemptsSeries = static_cast<int>(*number);
    }
  }

  const bool oneArgument =
      options.command == Command::Find || options.command == Command::Check || options.command == Command::Round;
  const qsizetype wanted = options.command == Command::Vars ? 2 : oneArgument ? 1 : 0;
  if (positional.size() != wanted) {
    return fail(positional.size() > wanted
                    ? QStringLiteral("unexpected argument \"%1\"").arg(positional[wanted])
                    : QStringLiteral("command %1 needs an argument").arg(commandWord));
  }
  switch (options.command) {
    case Command::Journal:
    case Command::Flash:
      if (options.outputPath.isEmpty()) return fail(QStringLiteral("command %1 needs -o FILE").arg(commandWord));
      break;
    case Command::Round:
      options.planPath = positional[0];
      [[fallthrough]];
    case Command::RoundLine:
      if (options.outputPath.isEmpty()) return fail(QStringLiteral("command %1 needs -o DIR").arg(commandWord));
      break;
    case Command::Find:
      if (positional[0] == u"last") {
        options.findLast = true;
      } else if (const auto at = moment(positional[0], true)) {
        options.findAt = *at;
      } else {
        return fail(QStringLiteral("bad date \"%1\": find takes last or \"YYYY-MM-DD hh:mm:ss[.mmm]\"")
                        .arg(positional[0]));
      }
      break;
    case Command::Vars: {
      const auto first = boundedNumber(positional[0], 0, UINT16_MAX);
      const auto count = boundedNumber(positional[1], 1, kMaxVariables);
      if (!first) return fail(QStringLiteral("bad first variable \"%1\": 0 to 65535").arg(positional[0]));
      if (!count) return fail(QStringLiteral("bad count \"%1\": 1 to %2").arg(positional[1]).arg(kMaxVariables));
      options.firstVariable = static_cast<uint16_t>(*first);
      options.variableCount = static_cast<uint16_t>(*count);
      break;
    }
    case Command::Check:
      options.journalPath = positional[0];
      break;
    default:
      break;
  }
  return ParsedArguments{options, {}};
}

QString UsageText() {
  return QStringLiteral(
      "Usage: ctltool COMMAND [ARGUMENTS] [OPTIONS]   (options may come before the command too)\n"
      "The services of ctlaccess from the command line.\n"
      "\n"
      "Commands:\n"
      "  journal -o FILE [--head-only] [--force] [--resume]\n"
      "                                            read the controller's journal into FILE\n"
      "  flash -o FILE [--odd-size standard|reported] [--force] [--resume]\n"
      "                                            read the software image into FILE\n"
      "  clock                                     read the controller clock\n"
      "  clock --set now|\"YYYY-MM-DD hh:mm:ss\"     set the controller clock\n"
      "  find \"YYYY-MM-DD hh:mm:ss[.mmm]\"|last     find the journal record of a moment\n"
      "  info                                      handler version, version text, journal summary\n"
      "  power                                     supply voltage, frequency, temperature\n"
      "  vars START COUNT                          COUNT variables from START: number, float, unsigned,\n"
      "                                            bits, hexadecimal\n"
      "  check FILE                                check and summarise a journal file, offline\n"
      "  export FILE [-o OUT] [--from T] [--to T] [--format csv|jsonl] [--excel] [--force]\n"
      "                                            a journal file's records as CSV or JSON Lines, offline;\n"
      "                                            T as find takes it; exit code 5 when data are cut short\n"
      "  ports                                     COM1 to COM16: the link each maps to, and\n"
      "                                            whether its device exists\n"
      "  round PLAN -o DIR [--jobs N] [--report FILE] [--odd-size standard|reported]\n"
      "                                            a servicing round: the tasks of every controller\n"
      "                                            of PLAN, files in DIR/NAME/ (see Rounds below)\n"
      "\n"
      "Output:\n"
      "  --json                  one JSON object with typed fields (numbers as numbers,\n"
      "                          time stamps in ISO 8601) in place of the window's texts\n"
      "  --progress              show a transfer's progress on standard error even when it is\n"
      "                          no terminal (on a terminal it is always shown)\n"
      "  --stats                 the run's link statistics on standard error at the end:\n"
      "                          requests, answers, bytes each way, time and data rate, when\n"
      "                          answers began and what an attempt without one cost, failures\n"
      "                          by code, and the portion sizes chosen with the damage at each\n"
      "\n"
      "Link options:\n"
      "  --port COMn             the port, COM1 to COM16 (default COM2)\n"
      "  --device PATH[,BAUD]    map the port to this serial device for this run\n"
      "  --tcp HOST:PORT         map the port to this serial device server for this run\n"
      "  --net N                 network number of the controller, 1 to 250\n"
      "  --portion auto|N        portion size of a transfer: auto (the default) moves among the sizes\n"
      "                          as the line's measured noise pays best; or 16, 32, 64, 128, 256,\n"
      "                          512, 1000, 1024\n"
      "  --phone NUMBER          dial this number through a modem\n"
      "  --attempts-series N     series of ten attempts before giving up (default 1)\n"
      "\n"
      "An existing FILE is replaced only with --force; a failed read leaves no file (with\n"
      "--resume, the partial file below).\n"
      "\n"
      "Resumable reads:\n"
      "  --resume                a journal or flash read that fails or is stopped keeps what came\n"
      "                          whole in FILE.partial, described by FILE.partial.json (area sizes,\n"
      "                          the journal header's checksum, the portion size); run again with\n"
      "                          --resume, the read goes on from there while the controller reports\n"
      "                          the same sizes and journal header, and otherwise starts over and\n"
      "                          says so. The finished FILE equals an uninterrupted read.\n"
      "\n"
      "Rounds:\n"
      "  --jobs N                serve up to N lines at once, 1 to 64 (default 4), each in a\n"
      "                          process of its own; the controllers of one line go in order,\n"
      "                          and lines on one port or device wait for each other\n"
      "  --report FILE           one JSON object a line per task: name, task, status (done, failed,\n"
      "                          skipped), exitCode, file, bytes, seconds, error; FILE is replaced\n"
      "\n"
      "  PLAN is a CSV file with the header name,line,net,tasks (any order; \"\" quotes a field\n"
      "  holding a comma), one controller a row:\n"
      "    name    a folder name for its files: letters, digits, - _ and ., not first a point\n"
      "    line    COMn, a device PATH[,BAUD], tcp:HOST:PORT, or phone:NUMBER@COMn (a modem)\n"
      "    net     its network number, 1 to 250\n"
      "    tasks   among journal flash info clock clock-set power, separated by blanks\n"
      "\n"
      "  The files: DIR/NAME/journal.dat, flash.bin, and info.json, clock.json, clock-set.json,\n"
      "  power.json holding what --json prints; each written whole. A task whose file is there\n"
      "  is skipped, so a second run with the same DIR does only what is left, and reads left\n"
      "  unfinished resume. --portion, --attempts-series and --odd-size apply to every line.\n"
      "\n"
      "  On a terminal a live table shows each line at work on standard error; the summary table\n"
      "  (with --json the report's lines) goes to standard output. The exit code is 0 when every\n"
      "  task is done, else the worst of the failed tasks' codes: 130, 5, 2, 3, 4, 6 in that\n"
      "  order. A plan with an unknown column, a duplicate name, a bad line or an unknown task\n"
      "  runs nothing: each problem is named with its line number, exit code 1.\n"
      "\n"
      "Exit codes:\n"
      "  0  done\n"
      "  1  bad usage (nothing sent on the line)\n"
      "  2  link could not be opened\n"
      "  3  no answer, damaged answers, the line lost in the middle, or a short answer\n"
      "  4  controller refused\n"
      "  5  file not written, or a journal header the journal library refuses (info, check)\n"
      "  6  odd size or other question left unanswered\n"
      "  130  stopped by Ctrl+C\n");
}

}  // namespace ctltool
