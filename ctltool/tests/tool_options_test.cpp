#include <gtest/gtest.h>

#include "ctltool/tool_options.h"

namespace ctltool {
namespace {

QStringList split(const char* line) { return QString::fromUtf8(line).split(u'|', Qt::SkipEmptyParts); }

struct BadUsage {
  const char* arguments;  // '|' separates arguments
  const char* problem;    // a part of the message naming the problem
};

void PrintTo(const BadUsage& c, std::ostream* out) { *out << '"' << c.arguments << '"'; }

class BadUsageTest : public ::testing::TestWithParam<BadUsage> {};

TEST_P(BadUsageTest, NamesTheProblem) {
  const ParsedArguments parsed = ParseArguments(split(GetParam().arguments));
  EXPECT_FALSE(parsed.options.has_value());
  EXPECT_TRUE(parsed.problem.contains(QString::fromUtf8(GetParam().problem))) << parsed.problem.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BadUsageTest,
    ::testing::Values(BadUsage{"", "no command"}, BadUsage{"erase", "unknown command \"erase\""},
                      BadUsage{"clock|--colour", "unknown option --colour"},
                      BadUsage{"journal", "needs -o FILE"}, BadUsage{"journal|-o", "-o needs a value"},
                      BadUsage{"clock|-o|x", "does not belong to command clock"},
                      BadUsage{"flash|-o|x|--odd-size|big", "standard or reported"},
                      BadUsage{"clock|--set|2024-02-30 10:00:00", "bad date"},
                      BadUsage{"clock|--set|2024-02-01 24:00:00", "bad date"},
                      BadUsage{"clock|--set|2024-02-01", "bad date"},
                      BadUsage{"find|2024-02-01 10:00:00.5", "bad date"}, BadUsage{"find", "needs an argument"},
                      BadUsage{"power|--port|COM17", "bad port"}, BadUsage{"power|--port|COM0", "bad port"},
                      BadUsage{"power|--port|2", "bad port"}, BadUsage{"power|--net|0", "network number"},
                      BadUsage{"power|--net|251", "network number"}, BadUsage{"power|--net|-3", "network number"},
                      BadUsage{"power|--portion|100", "portion size"},
                      BadUsage{"flash|-o|f|--portion|automatic", "portion size"},
                      BadUsage{"power|--attempts-series|0", "attempts-series"},
                      BadUsage{"info|extra", "unexpected argument \"extra\""},
                      BadUsage{"check|a|b", "unexpected argument \"b\""},
                      BadUsage{"vars|256", "needs an argument"}, BadUsage{"vars|65536|1", "bad first variable"},
                      BadUsage{"vars|0|257", "bad count"}, BadUsage{"vars|0|0", "bad count"},
                      BadUsage{"power|--tcp|localhost", "HOST:PORT"},
                      BadUsage{"power|--tcp|localhost:70000", "HOST:PORT"},
                      BadUsage{"--net|33|power|--net|34", "--net given twice with different values"},
                      BadUsage{"--device|/dev/ttyS0|power|--tcp|host:4001", "given twice with different values"},
                      BadUsage{"--net|33", "no command"}, BadUsage{"power|--net", "--net needs a value"},
                      BadUsage{"round|-o|out", "needs an argument"}, BadUsage{"round|plan.csv", "needs -o DIR"},
                      BadUsage{"round|plan.csv|-o|out|--jobs|0", "bad --jobs \"0\": 1 to 64"},
                      BadUsage{"round|plan.csv|-o|out|--jobs|65", "bad --jobs"},
                      BadUsage{"round|plan.csv|-o|out|--port|COM3", "--port does not belong to command round"},
                      BadUsage{"round|plan.csv|-o|out|--net|33", "--net does not belong to command round"},
                      BadUsage{"round|plan.csv|-o|out|--resume", "--resume does not belong to command round"},
                      BadUsage{"round|plan.csv|-o|out|--report", "--report needs a value"},
                      BadUsage{"clock|--resume", "--resume does not belong to command clock"},
                      BadUsage{"journal|-o|j|--jobs|2", "--jobs does not belong to command journal"}));

TEST(ToolOptionsTest, OptionsGoBeforeAndAfterTheCommand) {
  const ParsedArguments before = ParseArguments(split("--device|/dev/pts/4|--net|40|journal|-o|j.dat"));
  const ParsedArguments after = ParseArguments(split("journal|-o|j.dat|--device|/dev/pts/4|--net|40"));
  for (const ParsedArguments& parsed : {before, after}) {
    ASSERT_TRUE(parsed.options) << parsed.problem.toStdString();
    EXPECT_EQ(parsed.options->command, Command::Journal);
    EXPECT_EQ(parsed.options->device, QStringLiteral("/dev/pts/4"));
    EXPECT_EQ(parsed.options->netNumber, 40);
    EXPECT_EQ(parsed.options->outputPath, QStringLiteral("j.dat"));
  }
  const ParsedArguments repeated = ParseArguments(split("--net|40|power|--net|40"));
  ASSERT_TRUE(repeated.options) << "the same value twice is no conflict";
}

TEST(ToolOptionsTest, ReadsEveryOption) {
  const ParsedArguments parsed =
      ParseArguments(split("flash|-o|image.bin|--force|--odd-size|reported|--port|COM16|--device|/dev/ttyUSB0,9600|"
                           "--net|250|--portion|1000|--phone|8-800|--attempts-series|3"));
  ASSERT_TRUE(parsed.options) << parsed.problem.toStdString();
  const ToolOptions& options = *parsed.options;
  EXPECT_EQ(options.command, Command::Flash);
  EXPECT_EQ(options.outputPath, QStringLiteral("image.bin"));
  EXPECT_TRUE(options.force);
  EXPECT_EQ(options.oddSize, OddSizeAnswer::Reported);
  EXPECT_EQ(options.port, 15);
  EXPECT_EQ(options.device, QStringLiteral("/dev/ttyUSB0,9600"));
  EXPECT_EQ(options.netNumber, 250);
  EXPECT_EQ(options.portionSize, 1000);
  EXPECT_FALSE(options.portionAuto);
  EXPECT_EQ(options.phone, QStringLiteral("8-800"));
  EXPECT_EQ(options.attemptsSeries, 3);
}

TEST(ToolOptionsTest, DefaultsToComTwoNetworkThirtyThreeAutomaticPortionsAndOneSeries) {
  const ParsedArguments parsed = ParseArguments(split("power"));
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->port, 1);
  EXPECT_EQ(parsed.options->netNumber, 33);
  EXPECT_TRUE(parsed.options->portionAuto) << "the line's noise picks the portion size";
  EXPECT_EQ(parsed.options->attemptsSeries, 1);
}

TEST(ToolOptionsTest, ReadsVariablesAndTcpServer) {
  const ParsedArguments vars = ParseArguments(split("vars|256|16|--tcp|localhost:2000"));
  ASSERT_TRUE(vars.options) << vars.problem.toStdString();
  EXPECT_EQ(vars.options->command, Command::Vars);
  EXPECT_EQ(vars.options->firstVariable, 256);
  EXPECT_EQ(vars.options->variableCount, 16);
  EXPECT_EQ(vars.options->device, QStringLiteral("tcp:localhost:2000"));
}

TEST(ToolOptionsTest, ReadsMomentsOfClockAndFind) {
  auto clock = ParseArguments(split("clock|--set|2030-05-06 07:08:09"));
  ASSERT_TRUE(clock.options);
  EXPECT_TRUE(clock.options->setClock);
  EXPECT_EQ(clock.options->clockSetting, QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9)));

  auto now = ParseArguments(split("clock|--set|now"));
  ASSERT_TRUE(now.options);
  EXPECT_TRUE(now.options->setClock);
  EXPECT_FALSE(now.options->clockSetting);

  auto find = ParseArguments(split("find|2024-01-01 00:10:00.250"));
  ASSERT_TRUE(find.options);
  EXPECT_EQ(find.options->findAt, QDateTime(QDate(2024, 1, 1), QTime(0, 10, 0, 250)));
  auto last = ParseArguments(split("find|last"));
  ASSERT_TRUE(last.options);
  EXPECT_TRUE(last.options->findLast);
}

TEST(ToolOptionsTest, ARoundPassesItsLinesTheReadOptionsAsWritten) {
  const ParsedArguments parsed = ParseArguments(
      split("--portion|256|round|plan.csv|-o|out|--jobs|8|--report|r.jsonl|--odd-size|standard|--json|"
            "--attempts-series|3|--portion|256"));
  ASSERT_TRUE(parsed.options) << parsed.problem.toStdString();
  const ToolOptions& options = *parsed.options;
  EXPECT_EQ(options.command, Command::Round);
  EXPECT_EQ(options.planPath, QStringLiteral("plan.csv"));
  EXPECT_EQ(options.outputPath, QStringLiteral("out"));
  EXPECT_EQ(options.jobs, 8);
  EXPECT_EQ(options.reportPath, QStringLiteral("r.jsonl"));
  EXPECT_TRUE(options.json);
  EXPECT_EQ(options.lineOptions, (QStringList{QStringLiteral("--portion"), QStringLiteral("256"),
                                              QStringLiteral("--odd-size"), QStringLiteral("standard"),
                                              QStringLiteral("--attempts-series"), QStringLiteral("3")}));
  const ParsedArguments line = ParseArguments(QStringList{QStringLiteral("round-line"), QStringLiteral("-o"),
                                                          QStringLiteral("out")} +
                                              options.lineOptions);
  ASSERT_TRUE(line.options) << line.problem.toStdString();
  EXPECT_EQ(line.options->portionSize, 256);
  EXPECT_EQ(line.options->oddSize, OddSizeAnswer::Standard);
  EXPECT_EQ(line.options->attemptsSeries, 3);

  const ParsedArguments defaults = ParseArguments(split("round|plan.csv|-o|out"));
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(defaults.options->jobs, 4);
  EXPECT_TRUE(defaults.options->reportPath.isEmpty());
  EXPECT_TRUE(defaults.options->lineOptions.isEmpty());

  const ParsedArguments resume = ParseArguments(split("flash|-o|f.bin|--resume"));
  ASSERT_TRUE(resume.options);
  EXPECT_TRUE(resume.options->resume);
}

TEST(ToolOptionsTest, HelpListsCommandsOptionsAndExitCodes) {
  const ParsedArguments parsed = ParseArguments(split("journal|--help"));
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->command, Command::Help);
  const QString usage = UsageText();
  for (const char* word : {"journal", "flash", "clock", "find", "info", "power", "check", "--port", "--device",
                           "--net", "--portion", "--tcp", "vars", "--phone", "--attempts-series", "--force", "--odd-size", "--json", "--progress", "--stats", "ports",
                           "round PLAN", "--jobs", "--report", "--resume", "name,line,net,tasks", "clock-set"}) {
    EXPECT_TRUE(usage.contains(QString::fromUtf8(word))) << word;
  }
  EXPECT_FALSE(usage.contains(QStringLiteral("round-line"))) << "a line's process is the round's business";
  for (int code = ExitDone; code <= ExitQuestionUnanswered; ++code) {
    EXPECT_TRUE(usage.contains(QStringLiteral("  %1  ").arg(code))) << code;
  }
}

}  // namespace
}  // namespace ctltool
