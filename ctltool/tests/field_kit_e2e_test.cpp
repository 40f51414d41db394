// The field engineer's kit against ctlemu: the clock's offset and drift, and
// the trace of a link for support, through the real ctltool and zrvCLNK.so.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

#include "ctltool/tests/ctltool_fixture.h"

namespace ctltool {
namespace {

QJsonObject jsonOf(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

double number(const QJsonObject& object, const char* key) { return object.value(QLatin1String(key)).toDouble(); }

// --stats' failures by code: "COM2: 7 failed with -14 ...".
std::map<int, int> statsFailures(const QString& err) {
  static const QRegularExpression failed(QStringLiteral("^COM2: (\\d+) failed with (-\\d+)"),
                                         QRegularExpression::MultilineOption);
  std::map<int, int> counts;
  for (auto match = failed.globalMatch(err); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    counts[found.captured(2).toInt()] = found.captured(1).toInt();
  }
  return counts;
}

std::map<int, int> countsOf(const QJsonObject& object) {
  std::map<int, int> counts;
  for (auto entry = object.begin(); entry != object.end(); ++entry) counts[entry.key().toInt()] = entry.value().toInt();
  return counts;
}

// A read whose answers come damaged: the trace names each retry with the code
// that ended the attempt before it, and `trace` counts failures as --stats does.
TEST_F(CtltoolTest, ATraceNamesEachRetryAndItsCauseAsTheStatisticsCountThem) {
  startController({QStringLiteral("--journal-records"), QStringLiteral("300"), QStringLiteral("--bit-flip-rate"),
                   QStringLiteral("2e-4"), QStringLiteral("--seed"), QStringLiteral("11")});
  const QString trace = output(QStringLiteral("line.trace"));
  const ToolRun read = run({QStringLiteral("journal"), QStringLiteral("--portion"), QStringLiteral("1024"),
                            QStringLiteral("--attempts-series"), QStringLiteral("5"), QStringLiteral("--stats"),
                            QStringLiteral("--trace"), trace, QStringLiteral("-o"), output(QStringLiteral("j.bin"))});
  ASSERT_EQ(read.exitCode, ExitDone) << read.err.toStdString();
  const std::map<int, int> counted = statsFailures(read.err);
  ASSERT_TRUE(counted.contains(-14)) << "the line damaged no answer: " << read.err.toStdString();

  const QByteArray lines = readFile(trace);
  EXPECT_TRUE(lines.contains(" x ")) << "each damaged frame has its line";
  EXPECT_TRUE(lines.contains("reason=checksum"));
  EXPECT_TRUE(lines.contains("= ; result=-14"));

  const ToolRun summary = runPlain({QStringLiteral("trace"), trace, QStringLiteral("--json")});
  ASSERT_EQ(summary.exitCode, ExitDone) << summary.err.toStdString();
  const QJsonObject fields = jsonOf(summary.out);
  EXPECT_EQ(countsOf(fields.value(QStringLiteral("failures")).toObject()), counted);
  // Every failed attempt of a read that ended whole was tried again.
  EXPECT_EQ(countsOf(fields.value(QStringLiteral("retryCauses")).toObject()), counted);
  int failures = 0;
  for (const auto& [code, count] : counted) failures += count;
  EXPECT_EQ(fields.value(QStringLiteral("retries")).toInt(), failures);
  EXPECT_EQ(fields.value(QStringLiteral("badLines")).toInt(), 0);

  const ToolRun text = runPlain({QStringLiteral("trace"), trace});
  EXPECT_TRUE(text.out.contains(QStringLiteral("retries after -14"))) << text.out.toStdString();
}

// A trace is never written over: a file there already is kept and nothing is sent.
TEST_F(CtltoolTest, AnExistingTraceIsKeptAndNothingIsRead) {
  startController({});
  const QString trace = output(QStringLiteral("kept.trace"));
  writeFile(trace, "someone's file\n");
  const ToolRun refused = run({QStringLiteral("info"), QStringLiteral("--trace"), trace});
  EXPECT_EQ(refused.exitCode, ExitFileNotWritten);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("never written over"))) << refused.err.toStdString();
  EXPECT_EQ(readFile(trace), "someone's file\n");
}

// The controller's clock set off by a known 2.5 s: the offset is timed at the
// change of its second, within the uncertainty it prints.
TEST_F(CtltoolTest, ClockGivesItsOffsetWithinTheUncertaintyItPrints) {
  startController({QStringLiteral("--clock-offset"), QStringLiteral("2.5")});
  const ToolRun read = run({QStringLiteral("clock"), QStringLiteral("--json")});
  ASSERT_EQ(read.exitCode, ExitDone) << read.err.toStdString();
  const QJsonObject fields = jsonOf(read.out);
  const double offset = number(fields, "offset");
  const double uncertainty = number(fields, "uncertainty");
  EXPECT_LE(std::abs(offset - 2.5), uncertainty) << offset << " ± " << uncertainty;
  EXPECT_LT(uncertainty, 0.1) << "the change of the second was timed";
  const ToolRun text = run({QStringLiteral("clock")});
  EXPECT_TRUE(text.out.contains(QStringLiteral("offset +2."))) << text.out.toStdString();
}

// clock --set tells the offset it corrected; the clock is then near this computer's.
TEST_F(CtltoolTest, ClockSetRecordsTheOffsetItCorrected) {
  startController({QStringLiteral("--clock-offset"), QStringLiteral("-7.25")});
  const ToolRun set = run({QStringLiteral("clock"), QStringLiteral("--set"), QStringLiteral("now"),
                           QStringLiteral("--json")});
  ASSERT_EQ(set.exitCode, ExitDone) << set.err.toStdString();
  const QJsonObject corrected = jsonOf(set.out);
  EXPECT_LE(std::abs(number(corrected, "offset") + 7.25), number(corrected, "uncertainty")) << set.out.toStdString();
  const ToolRun after = run({QStringLiteral("clock"), QStringLiteral("--json")});
  ASSERT_EQ(after.exitCode, ExitDone) << after.err.toStdString();
  EXPECT_LT(std::abs(number(jsonOf(after.out), "offset")), 1.0) << after.out.toStdString();
}

class ClockRoundTest : public CtltoolTest {
 protected:
  void writePlan(const QString& tasks) {
    writeFile(output(QStringLiteral("plan.csv")),
              QStringLiteral("name,line,net,tasks\nboiler,%1,33,%2\n").arg(emulator_.linkPath(), tasks).toUtf8());
  }

  // The round's report line of the one clock task.
  QJsonObject round(const QStringList& more = {}) {
    const QString report = output(QStringLiteral("report.jsonl"));
    const ToolRun ran = runPlain(QStringList{QStringLiteral("round"), output(QStringLiteral("plan.csv")),
                                             QStringLiteral("-o"), output(QStringLiteral("round")),
                                             QStringLiteral("--report"), report} +
                                 more);
    EXPECT_EQ(ran.exitCode, ExitDone) << ran.err.toStdString();
    summary_ = ran.out;
    return QJsonDocument::fromJson(readFile(report).trimmed()).object().value(QStringLiteral("clock")).toObject();
  }

  QString summary_;
};

// A clock that runs fast by 2 %: the drift shows from the second visit on,
// within its uncertainty, and is flagged once the visits span enough time to
// be sure; a set between visits is not drift. Each round's reading takes up to
// two seconds, so the visits are seconds apart without a wait of their own.
TEST_F(ClockRoundTest, DriftAcrossVisitsIsMeasuredAndASetBetweenIsNotCounted) {
  constexpr double kRatePpm = 20000;
  startController({QStringLiteral("--clock-offset"), QStringLiteral("40"), QStringLiteral("--clock-rate"),
                   QStringLiteral("2%")});
  writePlan(QStringLiteral("clock"));
  const QJsonObject first = round({QStringLiteral("--offset-limit"), QStringLiteral("30")});
  EXPECT_FALSE(first.contains(QStringLiteral("driftPpm"))) << "one visit tells no drift";
  EXPECT_TRUE(first.value(QStringLiteral("offsetFlagged")).toBool()) << summary_.toStdString();
  EXPECT_TRUE(summary_.contains(QStringLiteral("OFFSET FLAGGED"))) << summary_.toStdString();
  QJsonObject later;
  for (int visit = 0; visit < 3; ++visit) {
    later = round();
    ASSERT_TRUE(later.contains(QStringLiteral("driftPpm"))) << summary_.toStdString();
    EXPECT_LE(std::abs(number(later, "driftPpm") - kRatePpm), number(later, "driftUncertaintyPpm"))
        << number(later, "driftPpm") << " ± " << number(later, "driftUncertaintyPpm");
  }
  EXPECT_TRUE(later.value(QStringLiteral("driftFlagged")).toBool()) << summary_.toStdString();
  EXPECT_TRUE(summary_.contains(QStringLiteral("DRIFT FLAGGED"))) << summary_.toStdString();

  writePlan(QStringLiteral("clock-set"));
  round();
  writePlan(QStringLiteral("clock"));
  const QJsonObject afterSet = round();
  ASSERT_TRUE(afterSet.contains(QStringLiteral("driftPpm"))) << summary_.toStdString();
  EXPECT_TRUE(afterSet.value(QStringLiteral("driftSinceSet")).toBool());
  EXPECT_LT(std::abs(number(afterSet, "offset")), 1.0) << "the set's 40 s are gone";
  EXPECT_LE(std::abs(number(afterSet, "driftPpm") - kRatePpm), number(afterSet, "driftUncertaintyPpm"))
      << number(afterSet, "driftPpm") << " ± " << number(afterSet, "driftUncertaintyPpm");
}

// linkcheck's prediction of a journal read against the read itself, on a
// clean line held at the baud rate: the time in requests --stats tells.
struct LineRate {
  const char* baud;
  const char* records;
};

class LinkcheckRateTest : public CtltoolTest, public ::testing::WithParamInterface<LineRate> {};

TEST_P(LinkcheckRateTest, PredictsAJournalReadWithinTenPercent) {
  startController({QStringLiteral("--baud"), QString::fromLatin1(GetParam().baud), QStringLiteral("--journal-records"),
                   QString::fromLatin1(GetParam().records)});
  const QString rate = QStringLiteral(",") + QString::fromLatin1(GetParam().baud);
  const ToolRun check = runPlain({QStringLiteral("linkcheck"), QStringLiteral("--json"), QStringLiteral("--device"),
                                  emulator_.linkPath() + rate});
  ASSERT_EQ(check.exitCode, ExitDone) << check.err.toStdString();
  const double predicted = number(jsonOf(check.out), "journalSeconds");
  const ToolRun read = runPlain({QStringLiteral("journal"), QStringLiteral("--stats"), QStringLiteral("-o"),
                                 output(QStringLiteral("j.bin")), QStringLiteral("--device"), emulator_.linkPath() + rate});
  ASSERT_EQ(read.exitCode, ExitDone) << read.err.toStdString();
  const QRegularExpressionMatch spent =
      QRegularExpression(QStringLiteral("COM2: ([0-9.]+) s in requests")).match(read.err);
  ASSERT_TRUE(spent.hasMatch()) << read.err.toStdString();
  const double actual = spent.captured(1).toDouble();
  EXPECT_NEAR(predicted, actual, 0.1 * actual) << check.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(CleanLines, LinkcheckRateTest,
                         ::testing::Values(LineRate{"9600", "150"}, LineRate{"115200", "2500"}),
                         [](const ::testing::TestParamInfo<LineRate>& info) {
                           return std::string("Baud") + info.param.baud;
                         });

// Bit flips both ways at one byte in a thousand: the damage the model
// measures is that rate within a factor of 1.5.
TEST_F(CtltoolTest, LinkcheckReportsTheLinesDamageRate) {
  constexpr double kFlipRate = 1e-3;
  startController({QStringLiteral("--bit-flip-rate"), QString::number(kFlipRate), QStringLiteral("--noise-both-ways"),
                   QStringLiteral("--seed"), QStringLiteral("5")});
  const ToolRun check = run({QStringLiteral("linkcheck"), QStringLiteral("--json")});
  ASSERT_EQ(check.exitCode, ExitDone) << check.err.toStdString();
  const double damage = number(jsonOf(check.out), "byteDamageRate");
  EXPECT_GE(damage, kFlipRate / 1.5) << check.out.toStdString();
  EXPECT_LE(damage, kFlipRate * 1.5) << check.out.toStdString();
  const ToolRun text = run({QStringLiteral("linkcheck")});
  EXPECT_TRUE(text.out.contains(QStringLiteral("advice: "))) << text.out.toStdString();
}

TEST_F(CtltoolTest, LinkcheckReportsTheTurnaround) {
  startController({QStringLiteral("--turnaround-ms"), QStringLiteral("300")});
  const ToolRun check = run({QStringLiteral("linkcheck"), QStringLiteral("--json")});
  ASSERT_EQ(check.exitCode, ExitDone) << check.err.toStdString();
  EXPECT_NEAR(number(jsonOf(check.out), "turnaround"), 0.3, 0.03) << check.out.toStdString();
}

// A controller that does not answer: a clear failure, not a hang.
TEST_F(CtltoolTest, LinkcheckOfAControllerThatDoesNotAnswerFails) {
  startController({});
  const ToolRun check = run({QStringLiteral("linkcheck"), QStringLiteral("--net"), QStringLiteral("40")});
  EXPECT_EQ(check.exitCode, ExitNoAnswer) << check.err.toStdString();
  EXPECT_FALSE(check.err.isEmpty());
}

}  // namespace
}  // namespace ctltool
