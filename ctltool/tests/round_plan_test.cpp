/*
 * Feeds literal plan text, line descriptions and hand-built results to the code behind a round of
 * controllers and compares what comes back. A plan goes through ReadRoundPlan, which gives
 * controllers or, if anything is wrong, only problems; ParseRoundLine is also tried alone on the
 * text of the line column. The later tests cover what a round leaves behind: the exit code and
 * summary drawn from its task results, and the JSON forms of a result and of a partial read, each
 * written and read back.
 */
#include "ctltool/round_plan.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QLocale>

#include "ctltool/exit_codes.h"
#include "ctltool/resumable_read.h"
#include "ctltool/round_report.h"
#include "ctltool/tool_text.h"
#include "ctltool/tool_options.h"

namespace ctltool {
namespace {

// The name ends up as the suffix of a test name, so it may hold only letters, digits and
// underscores and must differ from the other rows'.
struct BadPlan {
  const char* name;
  const char* text;
  const char* problem;  // the first problem, line number first
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadPlan. Without it a failing case is shown as raw bytes.
void PrintTo(const BadPlan& c, std::ostream* out) { *out << c.name; }

class BadPlanTest : public ::testing::TestWithParam<BadPlan> {};

TEST_P(BadPlanTest, NamesTheLineAndRunsNothing) {
  const RoundPlan plan = ReadRoundPlan(QByteArray(GetParam().text));
  ASSERT_FALSE(plan.problems.isEmpty());
  // In DuplicateName the first k1 is a good row, yet one problem anywhere has to empty the list.
  EXPECT_TRUE(plan.controllers.empty()) << "nothing of a bad plan runs";
  // The whole message is compared, so a change of wording has to be made here as well. Problems
  // after the first are not looked at.
  EXPECT_EQ(plan.problems.front().toStdString(), std::string(GetParam().problem));
}

// Lines count from 1 with the header, and blank ones count too: DuplicateName has the header on 1,
// k1 on 2, a blank on 3 and the clash on 4. Names clash regardless of case and of Unicode form:
// bytes C3 85 are U+00C5 and E2 84 AB are U+212B, which normalises to U+00C5, while the message
// quotes the name as its row wrote it. In UnquotedDeviceBaud the bare comma splits the device from
// its rate, giving 5 fields against 4.
INSTANTIATE_TEST_SUITE_P(
    Plans, BadPlanTest,
    ::testing::Values(
        BadPlan{"UnknownColumn", "name,line,net,tasks,baud\nk1,COM2,33,journal\n",
                "line 1: unknown column \"baud\": the columns are name, line, net, tasks"},
        BadPlan{"MissingColumn", "name,line,tasks\nk1,COM2,journal\n", "line 1: no column \"net\""},
        BadPlan{"ColumnTwice", "name,line,net,tasks,net\n", "line 1: column \"net\" given twice"},
        BadPlan{"DuplicateName", "name,line,net,tasks\nk1,COM2,33,journal\n\nk1,COM3,33,clock\n",
                "line 4: name \"k1\" is line 2's already"},
        BadPlan{"NameTwiceInAnotherCase", "name,line,net,tasks\nBoiler,COM2,33,journal\nboiler,COM3,33,clock\n",
                "line 3: name \"boiler\" is line 2's already"},
        BadPlan{"NameTwiceComposedOtherwise",
                "name,line,net,tasks\n\xC3\x85s,COM2,33,journal\n\xE2\x84\xABs,COM3,33,clock\n",
                "line 3: name \"\xE2\x84\xABs\" is line 2's already"},
        BadPlan{"BadLine", "name,line,net,tasks\nk1,COM2,33,journal\nk2,com3,33,journal\n",
                "line 3: bad line \"com3\": COMn, a device PATH[,BAUD], tcp:HOST:PORT or phone:NUMBER@COMn"},
        BadPlan{"UnknownTask", "name,line,net,tasks\nk1,COM2,33,journal erase\n",
                "line 2: unknown task \"erase\": journal flash info clock clock-set power"},
        BadPlan{"NoTask", "name,line,net,tasks\nk1,COM2,33,\n",
                "line 2: no task: journal flash info clock clock-set power"},
        BadPlan{"TaskTwice", "name,line,net,tasks\nk1,COM2,33,clock journal clock\n",
                "line 2: task \"clock\" named twice"},
        BadPlan{"BadNetworkNumber", "name,line,net,tasks\nk1,COM2,251,clock\n",
                "line 2: bad network number \"251\": 1 to 250"},
        BadPlan{"NameThatLeavesTheFolder", "name,line,net,tasks\n../k1,COM2,33,clock\n",
                "line 2: bad name \"../k1\": letters, digits, - _ and ., not first a point, at most 64 characters"},
        BadPlan{"HiddenName", "name,line,net,tasks\n.k1,COM2,33,clock\n",
                "line 2: bad name \".k1\": letters, digits, - _ and ., not first a point, at most 64 characters"},
        BadPlan{"SameControllerTwice", "name,line,net,tasks\nk1,COM2,33,clock\nk2,COM2,33,power\n",
                "line 3: network number 33 on line COM2 is line 2's controller already"},
        BadPlan{"FieldsMissing", "name,line,net,tasks\nk1,COM2,33\n", "line 2: 3 fields, the header has 4"},
        BadPlan{"UnquotedDeviceBaud", "name,line,net,tasks\nk1,/dev/ttyUSB0,9600,33,clock\n",
                "line 2: 5 fields, the header has 4 (a field holding a comma goes in double quotes)"},
        BadPlan{"QuoteNotClosed", "name,line,net,tasks\nk1,\"COM2,33,clock\n", "line 2: a quote is not closed"},
        BadPlan{"Empty", "", "the plan is empty: it needs the header name,line,net,tasks and a controller"},
        BadPlan{"HeaderOnly", "name,line,net,tasks\n", "the plan names no controller"}),
    [](const ::testing::TestParamInfo<BadPlan>& param) { return std::string(param.param.name); });

// The blank before a quote must not turn the quote into ordinary text, and the tab after it must
// not join the field. The comma inside the quotes stays, so the row still has four fields.
TEST(RoundPlanTest, BlanksAroundAQuotedFieldGo) {
  const RoundPlan plan = ReadRoundPlan("name,line,net,tasks\n \"k1\" , \"/dev/ttyUSB0,9600\"\t,33, journal \n");
  ASSERT_TRUE(plan.problems.isEmpty()) << plan.problems.join(u'\n').toStdString();
  ASSERT_EQ(plan.controllers.size(), 1u);
  EXPECT_EQ(plan.controllers.front().name, QStringLiteral("k1"));
  EXPECT_EQ(plan.controllers.front().line.device, QStringLiteral("/dev/ttyUSB0,9600"));
}

TEST(RoundPlanTest, NamesEveryProblemNotOnlyTheFirst) {
  const RoundPlan plan = ReadRoundPlan("name,line,net,tasks\nk1,COM99,33,journal\nk2,COM2,0,erase\n");
  EXPECT_EQ(plan.problems.size(), 3) << plan.problems.join(u'\n').toStdString();
  EXPECT_TRUE(plan.problems[0].startsWith(QStringLiteral("line 2: bad line")));
  EXPECT_TRUE(plan.problems[1].startsWith(QStringLiteral("line 3: bad network number")));
  EXPECT_TRUE(plan.problems[2].startsWith(QStringLiteral("line 3: unknown task")));
}

// The mark EF BB BF has to be dropped before the header is split, or the first column would not be
// recognised as tasks. The t after \xBF also ends the hex escape; a column name starting with a to
// f would be swallowed by it.
TEST(RoundPlanTest, ReadsQuotesSemicolonsAByteOrderMarkAndAnyColumnOrder) {
  const RoundPlan plan = ReadRoundPlan(
      "\xEF\xBB\xBFtasks;net;name;line\r\n"
      "journal  clock;33;Котельная-2;\"/dev/ttyUSB0,9600\"\r\n"
      "\r\n"
      "\"clock-set\";7;k.2;\"tcp:192.0.2.10:4001\"\r\n"
      "power;250;k3;\"phone:8 (495) 123-45-67@COM3\"\r\n");
  ASSERT_TRUE(plan.problems.isEmpty()) << plan.problems.join(u'\n').toStdString();
  ASSERT_EQ(plan.controllers.size(), 3u);
  const PlannedController& first = plan.controllers[0];
  EXPECT_EQ(first.lineNumber, 2);
  EXPECT_EQ(first.name, QStringLiteral("Котельная-2"));
  EXPECT_EQ(first.net, 33);
  EXPECT_EQ(first.tasks, (std::vector<RoundTask>{RoundTask::Journal, RoundTask::Clock}));
  EXPECT_EQ(first.line.device, QStringLiteral("/dev/ttyUSB0,9600"));
  EXPECT_EQ(plan.controllers[1].lineNumber, 4);
  EXPECT_EQ(plan.controllers[1].tasks, std::vector<RoundTask>{RoundTask::ClockSet});
  EXPECT_EQ(plan.controllers[2].line.phone, QStringLiteral("8 (495) 123-45-67"));
}

// Ports count from 0, so COM2 is 1 and COM16 is 15, and a device or TCP line leaves the port at 1.
// The resource is the key for what two lines share: the baud rate is dropped, so /dev/ttyUSB0 and
// /dev/ttyUSB0,19200 come out equal, a host is lower-cased and loses its square brackets, and a
// phone line gives its port, COM3, not the number.
TEST(RoundPlanTest, EachLineReachesItsPortAndSaysWhatItShares) {
  struct Case {
    const char* text;
    int port;
    const char* device;
    const char* phone;
    const char* resource;
  };
  for (const Case& c : {Case{"COM2", 1, "", "", "COM2"}, Case{"COM16", 15, "", "", "COM16"},
                        Case{"/dev/ttyUSB0", 1, "/dev/ttyUSB0", "", "/dev/ttyUSB0"},
                        Case{"/dev/ttyUSB0,19200", 1, "/dev/ttyUSB0,19200", "", "/dev/ttyUSB0"},
                        Case{"tcp:Server:4001", 1, "tcp:Server:4001", "", "tcp:server:4001"},
                        Case{"tcp:[2001:db8::1]:4001", 1, "tcp:[2001:db8::1]:4001", "", "tcp:2001:db8::1:4001"},
                        Case{"phone:84951234567@COM3", 2, "", "84951234567", "COM3"}}) {
    const auto line = ParseRoundLine(QString::fromUtf8(c.text));
    ASSERT_TRUE(line) << c.text;
    EXPECT_EQ(line->port, c.port) << c.text;
    EXPECT_EQ(line->device, QString::fromUtf8(c.device)) << c.text;
    EXPECT_EQ(line->phone, QString::fromUtf8(c.phone)) << c.text;
    EXPECT_EQ(line->resource, QString::fromUtf8(c.resource)) << c.text;
  }
  // These break the form in different ways: COM in lower case, ports just outside 1 to 16, a
  // device without a path, an unaccepted baud rate, a TCP port missing or 0, and phone numbers
  // that are empty, without digits, without a port, on a bad port or too long at 49 digits.
  for (const char* bad : {"com2", "COM0", "COM17", "ttyUSB0", "/dev/ttyUSB0,1234", "tcp:host", "tcp:host:0",
                          "phone:@COM2", "phone:nothing@COM2", "phone:123", "phone:123@COM99",
                          "phone:1234567890123456789012345678901234567890123456789@COM2", ""}) {
    EXPECT_FALSE(ParseRoundLine(QString::fromUtf8(bad))) << bad;
  }
}

TEST(RoundPlanTest, TasksAndTheirFiles) {
  for (RoundTask task : kRoundTasks) EXPECT_EQ(RoundTaskNamed(RoundTaskName(task)), task);
  EXPECT_EQ(RoundTaskFile(RoundTask::Journal), QStringLiteral("journal.dat"));
  EXPECT_EQ(RoundTaskFile(RoundTask::Flash), QStringLiteral("flash.bin"));
  EXPECT_EQ(RoundTaskFile(RoundTask::ClockSet), QStringLiteral("clock-set.json"));
  // Task names are matched by exact case, unlike controller names, where Boiler and boiler clash.
  EXPECT_FALSE(RoundTaskNamed(QStringLiteral("Journal")));
}

// The pairs climb a ladder, setting one code against the next worse: unanswered question, refused,
// no answer, link not opened, file not written, interrupted. A new exit code needs a place in this
// order.
TEST(RoundReportTest, TheWorstFailureGivesTheExitCode) {
  auto results = [](std::initializer_list<std::pair<TaskStatus, int>> outcomes) {
    std::vector<TaskResult> list;
    for (const auto& [status, code] : outcomes) {
      TaskResult result;
      result.status = status;
      result.exitCode = code;
      list.push_back(result);
    }
    return list;
  };
  using enum TaskStatus;
  // A skipped task counts as success, and so does a round with no results at all.
  EXPECT_EQ(RoundExitCode(results({{Done, 0}, {Skipped, 0}})), ExitDone);
  EXPECT_EQ(RoundExitCode(results({})), ExitDone);
  EXPECT_EQ(RoundExitCode(results({{Done, 0}, {Failed, ExitRefused}, {Failed, ExitNoAnswer}})), ExitNoAnswer);
  EXPECT_EQ(RoundExitCode(results({{Failed, ExitQuestionUnanswered}, {Failed, ExitRefused}})), ExitRefused);
  EXPECT_EQ(RoundExitCode(results({{Failed, ExitNoAnswer}, {Failed, ExitLinkNotOpened}})), ExitLinkNotOpened);
  EXPECT_EQ(RoundExitCode(results({{Failed, ExitLinkNotOpened}, {Failed, ExitFileNotWritten}})), ExitFileNotWritten);
  EXPECT_EQ(RoundExitCode(results({{Failed, ExitFileNotWritten}, {Stopped, ExitInterrupted}})), ExitInterrupted);
  // 143 is 128 plus 15, the shell's number for an end by SIGTERM. It comes through unchanged from
  // a task that never began.
  EXPECT_EQ(RoundExitCode(results({{Failed, ExitFileNotWritten}, {NotStarted, 143}})), 143) << "SIGTERM";
  EXPECT_EQ(RoundExitCode(results({{Failed, 0}})), ExitInternalFailure) << "a failure never gives 0";
}

TEST(RoundReportTest, TheSummaryTellsEachKindOfEndApartAndFitsItsWidth) {
  // English, whatever the machine's locale, with its plural forms.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // The instance is dereferenced, so an application object must exist before this test runs.
  InstallTranslation(*QCoreApplication::instance());
  std::vector<TaskResult> results(4);
  for (TaskResult& result : results) result.name = QStringLiteral("boiler");
  results[0].status = TaskStatus::Done;
  results[0].file = QStringLiteral("round/boiler/clock.json");
  results[1].status = TaskStatus::Stopped;
  results[1].exitCode = ExitInterrupted;
  results[1].kept = 40960;
  results[2].status = TaskStatus::NotStarted;
  results[2].exitCode = ExitInterrupted;
  results[2].error = QStringLiteral("the round was stopped before this task began");
  results[3].status = TaskStatus::Failed;
  results[3].exitCode = ExitNoAnswer;
  // This message alone is longer than 80 characters, so the table cannot print it on one line and
  // still pass the width check.
  results[3].error = QStringLiteral("ctltool: reading the clock: no answer: tcp:192.0.2.10:4001 [-13] \"the text of "
                                    "the link library\"; check the network number (--net) and the line");
  const QStringList table = SummaryTable(results, 80);
  for (const QString& line : table) EXPECT_LE(line.size(), 80) << line.toStdString();
  const QString text = table.join(u'\n');
  EXPECT_TRUE(text.contains(QStringLiteral("40960 bytes kept"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("not started"))) << text.toStdString();
  // Joining with blanks and simplifying undoes the line breaks, so the sentence matches wherever
  // the table wrapped it. Exit code 130 is the interrupted one, 128 plus 2, which outranks the no
  // answer of the failed task.
  EXPECT_TRUE(table.join(u' ').simplified().endsWith(
      QStringLiteral("4 tasks: 1 done, 0 skipped as done before, 1 failed, 1 stopped, 1 not started; exit code 130")))
      << text.toStdString();
  EXPECT_TRUE(SummaryTable({results[0]}, 80).join(u' ').contains(QStringLiteral("1 task: 1 done")))
      << "one task, not tasks";
}

TEST(RoundReportTest, AReportLineReadsBack) {
  TaskResult result;
  result.name = QStringLiteral("Котельная-2");
  result.task = RoundTask::ClockSet;
  result.status = TaskStatus::Failed;
  result.exitCode = ExitRefused;
  result.seconds = 1.25;
  result.error = QStringLiteral("ctltool: refused");
  result.resumedFrom = 4096;
  const QJsonObject fields = result.toJson();
  // Neither file nor bytes was set above, yet both keys must be in the object, so a reader can
  // count on all eight.
  for (const char* key : {"name", "task", "status", "exitCode", "file", "bytes", "seconds", "error"}) {
    EXPECT_TRUE(fields.contains(QString::fromLatin1(key))) << key;
  }
  EXPECT_EQ(fields.value(QStringLiteral("task")).toString(), QStringLiteral("clock-set"));
  const auto back = TaskResult::fromJson(fields);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, result.name);
  EXPECT_EQ(back->task, result.task);
  EXPECT_EQ(back->status, result.status);
  EXPECT_EQ(back->exitCode, result.exitCode);
  EXPECT_EQ(back->error, result.error);
  EXPECT_EQ(back->resumedFrom, 4096u);
  // A name alone is not enough for a result: the missing fields are refused, not filled with
  // defaults.
  EXPECT_FALSE(TaskResult::fromJson(QJsonObject{{QStringLiteral("name"), QStringLiteral("k1")}}));
}

TEST(PartialRecordTest, ReadsBackWhatItWroteAndRefusesAnythingElse) {
  PartialRecord record;
  record.target = QStringLiteral("journal.dat");
  record.net = 33;
  record.sizes = {300, 70000};
  // 32 bytes is the length of a SHA-256 digest, which the keys sha256 and headerSha256 below refer
  // to.
  record.headerChecksum = QByteArray(32, '\x11');
  record.bytes = 40960;
  record.checksum = QByteArray(32, '\x22');
  record.portion = QStringLiteral("1024");
  const auto back = PartialRecord::fromJson(record.toJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->target, record.target);
  // The kind was not set above, so Journal is also the default of a new record.
  EXPECT_EQ(back->kind, ResumableKind::Journal);
  EXPECT_EQ(back->net, 33);
  EXPECT_EQ(back->sizes, record.sizes);
  EXPECT_EQ(back->headerChecksum, record.headerChecksum);
  EXPECT_EQ(back->bytes, record.bytes);
  EXPECT_EQ(back->checksum, record.checksum);
  EXPECT_EQ(back->portion, record.portion);

  const QJsonObject fields = record.toJson();
  // Each row spoils one field of a fresh copy, so no damage can hide behind another. 251 lies one
  // above the highest network number, 33.5 is not whole though JSON has a single number type,
  // 4294967296 is 2^32 and so one more than 32 unsigned bits hold, and abc is no digest of 32
  // bytes.
  for (const auto& [key, value] :
       std::vector<std::pair<const char*, QJsonValue>>{{"read", QStringLiteral("eeprom")},
                                                       {"net", 251},
                                                       {"net", 33.5},
                                                       {"bytes", -1},
                                                       {"sizes", QJsonArray{}},
                                                       {"sizes", QJsonArray{300, 4294967296.0}},
                                                       {"sha256", QStringLiteral("abc")},
                                                       {"headerSha256", QJsonValue::Null},
                                                       {"partialOf", QString()}}) {
    QJsonObject damaged = fields;
    damaged.insert(QString::fromLatin1(key), value);
    EXPECT_FALSE(PartialRecord::fromJson(damaged)) << key;
  }
}

}  // namespace
}  // namespace ctltool
