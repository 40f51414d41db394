// The field engineer's kit against ctlemu: the clock's offset and drift, and
// the trace of a link for support, through the real ctltool and zrvCLNK.so.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <vector>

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
  void writePlan(const QString& line, const QString& tasks) {
    writeFile(output(QStringLiteral("plan.csv")),
              QStringLiteral("name,line,net,tasks\nboiler,%1,33,%2\n").arg(line, tasks).toUtf8());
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

  // This computer's times of the visits, as the round logged them.
  std::vector<QDateTime> visitTimes() {
    std::vector<QDateTime> times;
    for (const QByteArray& line : readFile(output(QStringLiteral("round/boiler/clock.jsonl"))).split('\n')) {
      if (line.isEmpty()) continue;
      times.push_back(QDateTime::fromString(QJsonDocument::fromJson(line).object().value(QStringLiteral("pcTime")).toString(),
                                            Qt::ISODateWithMs));
    }
    return times;
  }

  QString summary_;
};

// A controller whose clock gains 80 ms between visits: each visit meets it
// started afresh that much further ahead, keeping time while it is measured
// (a clock fast enough to show drift within seconds would move during the
// two seconds a measurement takes, which no real clock does). The drift the
// round tells is that gain over the time between the visits it logged, for
// one of the earlier visits, within its uncertainty; a set between visits is
// not drift.
TEST_F(ClockRoundTest, DriftAcrossVisitsIsMeasuredAndASetBetweenIsNotCounted) {
  constexpr double kFirstOffset = 40;
  constexpr double kGain = 0.080;
  std::vector<double> offsets;
  std::optional<testsupport::EmulatorProcess> controller;
  auto visit = [&](const QStringList& more) {
    offsets.push_back(kFirstOffset + kGain * static_cast<double>(offsets.size()));
    controller.emplace();
    EXPECT_TRUE(controller->start({QStringLiteral("--clock-offset"), QString::number(offsets.back(), 'f', 3)}))
        << controller->errorText().toStdString();
    writePlan(controller->linkPath(), QStringLiteral("clock"));
    return round(more);
  };
  const QJsonObject first = visit({QStringLiteral("--offset-limit"), QStringLiteral("30")});
  EXPECT_FALSE(first.contains(QStringLiteral("driftPpm"))) << "one visit tells no drift";
  EXPECT_TRUE(first.value(QStringLiteral("offsetFlagged")).toBool()) << summary_.toStdString();
  EXPECT_TRUE(summary_.contains(QStringLiteral("OFFSET FLAGGED"))) << summary_.toStdString();
  QJsonObject later;
  for (int visits = 2; visits <= 4; ++visits) {
    later = visit({});
    ASSERT_TRUE(later.contains(QStringLiteral("driftPpm"))) << summary_.toStdString();
    const std::vector<QDateTime> times = visitTimes();
    ASSERT_EQ(times.size(), offsets.size());
    const double told = number(later, "driftPpm");
    const double uncertainty = number(later, "driftUncertaintyPpm");
    bool fromSomeVisit = false;
    for (std::size_t earlier = 0; earlier + 1 < times.size(); ++earlier) {
      const double span = static_cast<double>(times[earlier].msecsTo(times.back())) / 1000.0;
      const double gained = (offsets.back() - offsets[earlier]) / span * 1e6;
      fromSomeVisit = fromSomeVisit || std::abs(told - gained) <= uncertainty;
    }
    EXPECT_TRUE(fromSomeVisit) << told << " ± " << uncertainty << " after " << visits << " visits";
  }
  EXPECT_TRUE(later.value(QStringLiteral("driftFlagged")).toBool()) << summary_.toStdString();
  EXPECT_TRUE(summary_.contains(QStringLiteral("DRIFT FLAGGED"))) << summary_.toStdString();

  // The set and the visit after it meet the same controller, whose clock
  // keeps time: drift since the set is none, and the 40 s set right are not
  // counted.
  writePlan(controller->linkPath(), QStringLiteral("clock-set"));
  round();
  writePlan(controller->linkPath(), QStringLiteral("clock"));
  const QJsonObject afterSet = round();
  ASSERT_TRUE(afterSet.contains(QStringLiteral("driftPpm"))) << summary_.toStdString();
  EXPECT_TRUE(afterSet.value(QStringLiteral("driftSinceSet")).toBool());
  EXPECT_LT(std::abs(number(afterSet, "offset")), 1.0) << "the set's 40 s are gone";
  EXPECT_LE(std::abs(number(afterSet, "driftPpm")), number(afterSet, "driftUncertaintyPpm"))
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
