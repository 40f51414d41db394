/*
 * Runs ParseArguments on command lines written as one string with '|' between arguments, then
 * checks the texts made from the command and option tables. Bad lines form a parameterized table
 * in which each row gives a piece of the expected message; good lines are compared field by field
 * with the ToolOptions they give. One test feeds the options a round collects for its lines back
 * into the parser, which ties the two commands together. The last two tests hold usage text,
 * manual page and completion against the tables and against fixed examples.
 */
#include <gtest/gtest.h>

#include "ctltool/command_table.h"
#include "ctltool/exit_codes.h"
#include "ctltool/tool_options.h"
#include "ctltool/usage.h"

namespace ctltool {
namespace {

// Empty parts are skipped, so the empty string stands for no arguments at all, and an empty
// argument can't be written this way. Blanks inside a part stay, which the dates need.
QStringList split(const char* line) { return QString::fromUtf8(line).split(u'|', Qt::SkipEmptyParts); }

// The problem is looked for anywhere in the message, so it can stop short of the full wording. The
// arguments also supply the test's name through caseName.
struct BadUsage {
  const char* arguments;  // '|' separates arguments
  const char* problem;    // a part of the message naming the problem
};

// The quotes make the empty command line visible in a failure.
void PrintTo(const BadUsage& c, std::ostream* out) { *out << '"' << c.arguments << '"'; }

class BadUsageTest : public ::testing::TestWithParam<BadUsage> {};

// "clock|--set|2024-02-30 10:00:00" as "clock_set_2024_02_30_10_00_00": stable
// and unique.
std::string caseName(const ::testing::TestParamInfo<BadUsage>& info) {
  // The row's index in front keeps names apart when two command lines differ only in their
  // punctuation: the row in the example above becomes Case9_clock_set_2024_02_30_10_00_00, and the
  // empty one Case0_. A row put in earlier shifts the numbers after it, which matters to a test
  // filter.
  std::string name;
  // The cast matters because isalnum is undefined for a negative char, which a byte above 127 can
  // be.
  for (const char c : std::string(info.param.arguments)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  while (name.find("__") != std::string::npos) name.replace(name.find("__"), 2, "_");
  return "Case" + std::to_string(info.index) + "_" + name;
}

TEST_P(BadUsageTest, NamesTheProblem) {
  const auto parsed = ParseArguments(split(GetParam().arguments));
  ASSERT_FALSE(parsed);
  EXPECT_TRUE(parsed.failure().text.contains(QString::fromUtf8(GetParam().problem))) << parsed.failure().text.toStdString();
}

// Many numbers sit just past a limit: network 0 and 251, jobs 0 and 65, COM0 and COM17, first
// variable 65536, count 257. A time of 24:00:00 and a one-digit fraction like .5 are refused as
// well. A value is taken whatever it starts with, so --net -3 fails on its range and not as an
// unknown option. In --net 33 the number belongs to the option, which leaves no command. --device
// and --tcp share one slot, hence their clash.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadUsageTest,
    ::testing::Values(BadUsage{"", "no command"}, BadUsage{"erase", "unknown command \"erase\""}, BadUsage{"jurnal|-o|j", "unknown command \"jurnal\" (did you mean journal?)"},
                      BadUsage{"clock|--jsn", "unknown option --jsn (did you mean --json?)"},
                      BadUsage{"clock|--colour", "unknown option --colour"},
                      BadUsage{"journal", "needs -o FILE"}, BadUsage{"journal|-o", "-o needs a value"},
                      BadUsage{"clock|-o|x", "does not belong to command clock"},
                      BadUsage{"flash|-o|x|--odd-size|big", "standard or reported"},
                      BadUsage{"clock|--set|2024-02-30 10:00:00", "bad date"},
                      BadUsage{"clock|--set|2024-02-01 24:00:00", "bad date"},
                      BadUsage{"clock|--set|2024-02-01", "bad date"},
                      BadUsage{"find|2024-02-01 10:00:00.5", "bad date"}, BadUsage{"find", "command find needs \"YYYY-MM-DD hh:mm:ss[.mmm]\"|last"},
                      BadUsage{"power|--port|COM17", "bad port"}, BadUsage{"power|--port|COM0", "bad port"},
                      BadUsage{"power|--port|2", "bad port"}, BadUsage{"power|--net|0", "network number"},
                      BadUsage{"power|--net|251", "network number"}, BadUsage{"power|--net|-3", "network number"},
                      BadUsage{"power|--portion|100", "portion size"},
                      BadUsage{"flash|-o|f|--portion|automatic", "portion size"},
                      BadUsage{"power|--attempts-series|0", "attempts-series"},
                      BadUsage{"info|extra", "unexpected argument \"extra\""},
                      BadUsage{"check|a|b", "unexpected argument \"b\""},
                      BadUsage{"vars|256", "command vars needs COUNT"}, BadUsage{"vars|65536|1", "bad first variable"},
                      BadUsage{"vars|0|257", "bad count"}, BadUsage{"vars|0|0", "bad count"},
                      BadUsage{"power|--tcp|localhost", "HOST:PORT"},
                      BadUsage{"power|--tcp|localhost:70000", "HOST:PORT"},
                      BadUsage{"power|--device|/dev/ttyUSB0,12345", "bad --device \"/dev/ttyUSB0,12345\""},
                      BadUsage{"power|--device|/dev/ttyUSB0,abc", "bad --device"},
                      BadUsage{"power|--device|/dev/ttyUSB0,", "bad --device"},
                      BadUsage{"power|--device|,9600", "bad --device"},
                      BadUsage{"--net|33|power|--net|34", "--net given twice with different values"},
                      BadUsage{"--device|/dev/ttyS0|power|--tcp|host:4001", "given twice with different values"},
                      BadUsage{"--net|33", "no command"}, BadUsage{"power|--net", "--net needs a value"},
                      BadUsage{"round|-o|out", "command round needs PLAN"}, BadUsage{"round|plan.csv", "needs -o DIR"},
                      BadUsage{"round|plan.csv|-o|out|--jobs|0", "bad --jobs \"0\": 1 to 64"},
                      BadUsage{"round|plan.csv|-o|out|--jobs|65", "bad --jobs"},
                      BadUsage{"round|plan.csv|-o|out|--port|COM3", "--port does not belong to command round"},
                      BadUsage{"round|plan.csv|-o|out|--net|33", "--net does not belong to command round"},
                      BadUsage{"round|plan.csv|-o|out|--resume", "--resume does not belong to command round"},
                      BadUsage{"round|plan.csv|-o|out|--report", "--report needs a value"},
                      BadUsage{"clock|--resume", "--resume does not belong to command clock"},
                      BadUsage{"journal|-o|j|--jobs|2", "--jobs does not belong to command journal"},
                      BadUsage{"export", "command export needs FILE"},
                      BadUsage{"export|j.dat|--from|2024-13-01", "bad date \"2024-13-01\": --from"},
                      BadUsage{"export|j.dat|--to|yesterday", "bad date \"yesterday\": --to"},
                      BadUsage{"export|j.dat|--format|xml", "--format takes csv or jsonl"},
                      BadUsage{"export|j.dat|--format|jsonl|--excel", "--excel belongs to --format csv"},
                      BadUsage{"export|j.dat|--net|33", "--net does not belong to command export"},
                      BadUsage{"export|a.dat|b.dat", "unexpected argument \"b.dat\""}),
    caseName);

TEST(ToolOptionsTest, OptionsGoBeforeAndAfterTheCommand) {
  const auto before = ParseArguments(split("--device|/dev/pts/4|--net|40|journal|-o|j.dat"));
  const auto after = ParseArguments(split("journal|-o|j.dat|--device|/dev/pts/4|--net|40"));
  for (const auto* parsed : {&before, &after}) {
    // The result behind the pointer is what gets tested; the pointer itself is never null and
    // would pass even for a refused command line.
    ASSERT_TRUE(*parsed) << parsed->failure().text.toStdString();
    EXPECT_EQ((*parsed)->command, Command::Journal);
    EXPECT_EQ((*parsed)->device, QStringLiteral("/dev/pts/4"));
    EXPECT_EQ((*parsed)->netNumber, 40);
    EXPECT_EQ((*parsed)->outputPath, QStringLiteral("j.dat"));
  }
  const auto repeated = ParseArguments(split("--net|40|power|--net|40"));
  ASSERT_TRUE(repeated) << "the same value twice is no conflict";
}

TEST(ToolOptionsTest, ReadsEveryOption) {
  // --port and --device stand together here without a clash, as they fill separate fields, unlike
  // --device and --tcp.
  const auto parsed =
      ParseArguments(split("flash|-o|image.bin|--force|--odd-size|reported|--port|COM16|--device|/dev/ttyUSB0,9600|"
                           "--net|250|--portion|1000|--phone|8-800|--attempts-series|3"));
  ASSERT_TRUE(parsed) << parsed.failure().text.toStdString();
  const ToolOptions& options = *parsed;
  EXPECT_EQ(options.command, Command::Flash);
  EXPECT_EQ(options.outputPath, QStringLiteral("image.bin"));
  EXPECT_TRUE(options.force);
  EXPECT_EQ(options.oddSize, OddSizeAnswer::Reported);
  EXPECT_EQ(options.port, 15);
  EXPECT_EQ(options.device, QStringLiteral("/dev/ttyUSB0,9600"));
  EXPECT_EQ(options.netNumber, 250);
  EXPECT_EQ(options.portionSize, 1000);
  // A size given as a number switches the automatic choice off, so the two fields have to change
  // together.
  EXPECT_FALSE(options.portionAuto);
  EXPECT_EQ(options.phone, QStringLiteral("8-800"));
  EXPECT_EQ(options.attemptsSeries, 3);
}

TEST(ToolOptionsTest, DefaultsToComTwoNetworkThirtyThreeAutomaticPortionsAndOneSeries) {
  const auto parsed = ParseArguments(split("power"));
  ASSERT_TRUE(parsed);
  // 1 stands for COM2, as the port counts from 0.
  EXPECT_EQ(parsed->port, 1);
  EXPECT_EQ(parsed->netNumber, 33);
  EXPECT_TRUE(parsed->portionAuto) << "the line's noise picks the portion size";
  EXPECT_EQ(parsed->attemptsSeries, 1);
}

TEST(ToolOptionsTest, ReadsVariablesAndTcpServer) {
  // The two numbers fill the command's arguments in order, first variable and then count;
  // localhost:2000 goes to its option and is not a third.
  const auto vars = ParseArguments(split("vars|256|16|--tcp|localhost:2000"));
  ASSERT_TRUE(vars) << vars.failure().text.toStdString();
  EXPECT_EQ(vars->command, Command::Vars);
  EXPECT_EQ(vars->firstVariable, 256);
  EXPECT_EQ(vars->variableCount, 16);
  // --tcp has no field of its own here: it is written into device behind tcp:, the form a plan's
  // line column uses too.
  EXPECT_EQ(vars->device, QStringLiteral("tcp:localhost:2000"));
}

TEST(ToolOptionsTest, ReadsMomentsOfClockAndFind) {
  auto clock = ParseArguments(split("clock|--set|2030-05-06 07:08:09"));
  ASSERT_TRUE(clock);
  EXPECT_TRUE(clock->setClock);
  EXPECT_EQ(clock->clockSetting, QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9)));

  auto now = ParseArguments(split("clock|--set|now"));
  ASSERT_TRUE(now);
  EXPECT_TRUE(now->setClock);
  // For now the moment stays unset while setClock is true, so code that uses these options has to
  // look at both and can't read a time from clockSetting unchecked.
  EXPECT_FALSE(now->clockSetting);

  auto find = ParseArguments(split("find|2024-01-01 00:10:00.250"));
  ASSERT_TRUE(find);
  EXPECT_EQ(find->findAt, QDateTime(QDate(2024, 1, 1), QTime(0, 10, 0, 250)));
  auto last = ParseArguments(split("find|last"));
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->findLast);
}

TEST(ToolOptionsTest, ARoundPassesItsLinesTheReadOptionsAsWritten) {
  const auto parsed = ParseArguments(
      split("--portion|256|round|plan.csv|-o|out|--jobs|8|--report|r.jsonl|--odd-size|standard|--json|"
            "--attempts-series|3|--portion|256"));
  ASSERT_TRUE(parsed) << parsed.failure().text.toStdString();
  const ToolOptions& options = *parsed;
  EXPECT_EQ(options.command, Command::Round);
  EXPECT_EQ(options.planPath, QStringLiteral("plan.csv"));
  EXPECT_EQ(options.outputPath, QStringLiteral("out"));
  EXPECT_EQ(options.jobs, 8);
  EXPECT_EQ(options.reportPath, QStringLiteral("r.jsonl"));
  EXPECT_TRUE(options.json);
  // Only options meant for the lines are collected, in the order given and as pairs of name and
  // value: --jobs, --report and --json stay out, and --portion 256, given before and after the
  // command, makes one pair.
  EXPECT_EQ(options.lineOptions, (QStringList{QStringLiteral("--portion"), QStringLiteral("256"),
                                              QStringLiteral("--odd-size"), QStringLiteral("standard"),
                                              QStringLiteral("--attempts-series"), QStringLiteral("3")}));
  // The collected list has to parse again under round-line, so an option handed on must belong to
  // that command too, or this step fails.
  const auto line = ParseArguments(QStringList{QStringLiteral("round-line"), QStringLiteral("-o"),
                                                          QStringLiteral("out")} +
                                              options.lineOptions);
  ASSERT_TRUE(line) << line.failure().text.toStdString();
  EXPECT_EQ(line->portionSize, 256);
  EXPECT_EQ(line->oddSize, OddSizeAnswer::Standard);
  EXPECT_EQ(line->attemptsSeries, 3);

  const auto defaults = ParseArguments(split("round|plan.csv|-o|out"));
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->jobs, 4);
  EXPECT_TRUE(defaults->reportPath.isEmpty());
  EXPECT_TRUE(defaults->lineOptions.isEmpty());

  const auto resume = ParseArguments(split("flash|-o|f.bin|--resume"));
  ASSERT_TRUE(resume);
  EXPECT_TRUE(resume->resume);
}

// Both command lines must give the same options: the order differs, and the time is split from the
// date once by a blank and once by T. A date alone means midnight, so --from 2024-06-01 becomes
// 0:00:00.000 of that day.
TEST(ToolOptionsTest, ExportTakesItsOptionsAnywhereAndADateAloneAsTheDaysStart) {
  for (const char* line : {"--force|export|j.dat|-o|out.csv|--from|2024-06-01|--to|2024-06-02 10:00:00.500",
                           "export|--to|2024-06-02T10:00:00.500|j.dat|--force|--from|2024-06-01|-o|out.csv"}) {
    const auto parsed = ParseArguments(split(line));
    ASSERT_TRUE(parsed) << parsed.failure().text.toStdString();
    EXPECT_EQ(parsed->command, Command::Export);
    EXPECT_TRUE(parsed->force);
    EXPECT_EQ(parsed->journalPath, QStringLiteral("j.dat"));
    EXPECT_EQ(parsed->outputPath, QStringLiteral("out.csv"));
    EXPECT_EQ(parsed->from, (zarven::RecordTime{2024, 6, 1, 0, 0, 0, 0}));
    EXPECT_EQ(parsed->to, (zarven::RecordTime{2024, 6, 2, 10, 0, 0, 500}));
  }
  // No -o is given and that is accepted, so export can do without an output file.
  const auto jsonl = ParseArguments(split("export|j.dat|--format|jsonl"));
  ASSERT_TRUE(jsonl);
  EXPECT_EQ(jsonl->exportFormat.format, zarven::ExportFormat::Jsonl);
}

TEST(ToolOptionsTest, HelpComesBeforeEverythingElseAndForOneCommand) {
  const auto all = ParseArguments(split("--help"));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->command, Command::Help);
  // Help as the subject of help stands for the general text, not one command's.
  EXPECT_EQ(all->helpOf, Command::Help);
  // Network number 0 is refused in a normal run. Help wins because ParseArguments returns before
  // it applies any value, though an unknown option would still be reported.
  const auto journal = ParseArguments(split("journal|--net|0|-h"));
  ASSERT_TRUE(journal) << "help asked for is no usage error";
  EXPECT_EQ(journal->helpOf, Command::Journal);
  const QString usage = CommandUsage(Command::Journal);
  EXPECT_TRUE(usage.contains(QStringLiteral("journal -o FILE"))) << usage.toStdString();
  EXPECT_TRUE(usage.contains(QStringLiteral("--resume")));
  EXPECT_FALSE(usage.contains(QStringLiteral("--jobs"))) << "a command's help has its own options only";
}

// --help, the manual page and the completion against the tables they come
// from: every command and option is in each, with its help and its values.
TEST(UsageTest, HelpManualPageAndCompletionComeFromTheTables) {
  const QString usage = UsageText();
  const QString manual = ManualPage();
  // The manual page holds escaped text, so a plain search would miss a name with a hyphen: --net
  // is \-\-net there. The text is taken by value because QString::replace changes it in place.
  auto roff = [](QString text) {
    return text.replace(u'-', QStringLiteral("\\-")).replace(u'"', QStringLiteral("\\(dq"));
  };
  for (const CommandSpec& command : CommandTable()) {
    const QString name = QString::fromLatin1(command.name);
    // A hidden command must show in neither the usage text nor completion, and the checks below
    // don't apply to it. The blanks searched for around the name keep it from matching inside a
    // longer word.
    if (command.hidden) {
      EXPECT_FALSE(usage.contains(QStringLiteral("  %1 ").arg(name))) << name.toStdString();
      EXPECT_FALSE(Completions({QString()}).contains(name)) << name.toStdString();
      continue;
    }
    EXPECT_TRUE(usage.contains(QStringLiteral("  ") + CommandSynopsis(command))) << name.toStdString();
    EXPECT_TRUE(manual.contains(QStringLiteral(".B ") + roff(CommandSynopsis(command)))) << name.toStdString();
    // Two letters have to be enough to offer a command, though others may come with it: po gives
    // both power and ports.
    EXPECT_TRUE(Completions({name.left(2)}).contains(name)) << name.toStdString();
    // Only the command's own options, each once, and --help.
    QStringList offered = Completions({name, QStringLiteral("-")});
    EXPECT_TRUE(offered.contains(QStringLiteral("--help"))) << name.toStdString();
    // --help is offered for each visible command but stands in none of their option lists, so it
    // goes before the comparison. Both lists are sorted because order is free, while a doubled
    // option would still make them differ.
    offered.removeAll(QStringLiteral("--help"));
    QStringList expected;
    for (const OptionId id : command.options) expected << QString::fromLatin1(OptionOf(id).name);
    offered.sort();
    expected.sort();
    EXPECT_EQ(offered, expected) << name.toStdString();
  }
  for (const OptionSpec& option : OptionTable()) {
    // The head is built the way the usage text lays it out: two blanks, the alias and a comma if
    // there is one, then the synopsis.
    const QString head = QStringLiteral("  ") + (option.alias != nullptr ? QString::fromLatin1(option.alias) + QStringLiteral(", ") : QString()) + OptionSynopsis(option);
    EXPECT_TRUE(usage.contains(head)) << option.name;
    // The usage text may wrap a help sentence over lines, so runs of white space are folded on
    // both sides before the search.
    EXPECT_TRUE(usage.simplified().contains(OptionHelp(option).simplified())) << option.name;
    EXPECT_TRUE(manual.contains(roff(OptionHelp(option)))) << option.name;
    // clock is the command for each option tried here, whether or not it takes that option, so
    // values have to be completed from the option alone.
    if (option.kind == ValueKind::Choice || option.kind == ValueKind::Port) {
      EXPECT_EQ(Completions({QStringLiteral("clock"), QString::fromLatin1(option.name), QString()}), option.choices)
          << option.name;
    }
  }
  for (const ExitCodeMeaning& meaning : ExitCodeMeanings()) {
    EXPECT_TRUE(usage.contains(QStringLiteral("  %1  ").arg(meaning.codes))) << meaning.codes.toStdString();
    EXPECT_TRUE(manual.contains(roff(meaning.meaning))) << meaning.codes.toStdString();
  }
  for (const char* section : {".SH EXAMPLES", ".SH \"SEE ALSO\"", ".SH \"EXIT STATUS\""}) {
    EXPECT_TRUE(manual.contains(QString::fromLatin1(section))) << section;
  }
}

TEST(UsageTest, CompletionOffersEachValueOnceAndNothingAlreadyGiven) {
  // The last word is the one being typed, and an empty one means nothing of it is there yet. Once
  // find has its single argument, nothing more is offered.
  EXPECT_EQ(Completions({QStringLiteral("find"), QString()}), QStringList{QStringLiteral("last")});
  EXPECT_TRUE(Completions({QStringLiteral("find"), QStringLiteral("last"), QString()}).isEmpty());
  // For a file name the marker @files comes back in place of a list, after an option and for an
  // argument alike.
  EXPECT_EQ(Completions({QStringLiteral("journal"), QStringLiteral("-o"), QString()}),
            QStringList{QStringLiteral("@files")});
  EXPECT_EQ(Completions({QStringLiteral("check"), QString()}), QStringList{QStringLiteral("@files")});
  const QStringList again = Completions({QStringLiteral("journal"), QStringLiteral("--json"), QStringLiteral("--")});
  EXPECT_FALSE(again.contains(QStringLiteral("--json"))) << "an option given is not offered again";
  EXPECT_TRUE(again.contains(QStringLiteral("--resume")));
  // 33 is skipped as the value of --net, so po is completed as the command.
  EXPECT_EQ(Completions({QStringLiteral("--net"), QStringLiteral("33"), QStringLiteral("po")}),
            (QStringList{QStringLiteral("power"), QStringLiteral("ports")}))
      << "options before the command";
  // Sizes are filtered by the digits typed: 10 leaves 1000 and 1024.
  EXPECT_EQ(Completions({QStringLiteral("clock"), QStringLiteral("--portion"), QStringLiteral("10")}),
            (QStringList{QStringLiteral("1000"), QStringLiteral("1024")}));
}

}  // namespace
}  // namespace ctltool
