/*
 * Tests the log of clock visits, which keeps one JSON object a line: a visit's way to its line and
 * back, lines that must be refused, and the handling of the file itself. sample() supplies the
 * visits that are written and compared, while kGood is the text that the bad lines are mostly
 * derived from. The file tests work in temporary folders of their own.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "ctlaccess/services/clock_log.h"

namespace {

using ctlaccess::ClockVisit;

// The offset is a fixed value, not worked out from the two times. Only a visit with `set` carries
// a setUncertainty, so the two forms cover the field both present and absent.
ClockVisit sample(bool set) {
  ClockVisit v;
  v.pcTime = QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0, 250), Qt::UTC);
  v.controllerTime = QDateTime(QDate(2024, 6, 1), QTime(13, 0, 2), Qt::UTC);
  v.offset = 2.31;
  v.uncertainty = 0.012;
  v.set = set;
  if (set) v.setUncertainty = 0.02;
  return v;
}

TEST(ClockLog, AVisitReadsBackFromItsLine) {
  for (const bool set : {false, true}) {
    const QByteArray line = ctlaccess::ClockVisitLine(sample(set));
    EXPECT_TRUE(line.endsWith('\n'));
    EXPECT_EQ(line.count('\n'), 1);
    // The parser gets the line without its newline, hence the chopped last byte.
    EXPECT_EQ(ctlaccess::ParseClockVisitLine(line.chopped(1)), sample(set)) << line.toStdString();
  }
  // Pins the exact bytes, since a changed format could still pass the round trip above. Without a
  // set, the setUncertainty key is left out altogether.
  EXPECT_EQ(ctlaccess::ClockVisitLine(sample(false)),
            "{\"controllerTime\":\"2024-06-01T13:00:02\",\"offset\":2.31,\"pcTime\":\"2024-06-01T10:00:00.250Z\","
            "\"set\":false,\"uncertainty\":0.012}\n");
}

struct BadLine {
  const char* name;
  QByteArray line;
};
// Lets a failing case print its name instead of the raw bytes of its line.
std::ostream& operator<<(std::ostream& out, const BadLine& c) { return out << c.name; }

class ClockLogBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(ClockLogBadLine, IsNoVisit) { EXPECT_FALSE(ctlaccess::ParseClockVisitLine(GetParam().line)); }

const QByteArray kGood =
    R"({"pcTime":"2024-06-01T10:00:00.250Z","controllerTime":"2024-06-01T13:00:02","offset":2.31,"uncertainty":0.012,"set":false})";

// Works on a copy, so kGood stays whole. A `from` that does not occur in kGood would leave the
// line unchanged, so it must match the text exactly.
QByteArray with(const char* from, const char* to) { return QByteArray(kGood).replace(from, to); }

// Several cases are sound JSON and must fail on their values: 30 February is no day, 1e300 is a
// number but far too large, and 0 is a number where a flag belongs.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockLogBadLine,
    ::testing::Values(BadLine{"cut_short", kGood.left(60)}, BadLine{"not_json", "garbage"},
                      BadLine{"an_array", "[1,2,3]"}, BadLine{"empty_object", "{}"},
                      BadLine{"pc_time_without_zone", with("250Z", "250")},
                      BadLine{"pc_time_not_a_time", with("2024-06-01T10:00:00.250Z", "yesterday")},
                      BadLine{"controller_time_of_no_day", with("2024-06-01T13", "2024-02-30T13")},
                      BadLine{"controller_time_with_more", with("13:00:02\"", "13:00:02 and more\"")},
                      BadLine{"offset_a_text", with("2.31", "\"2.31\"")},
                      BadLine{"offset_absurd", with("2.31", "1e300")},
                      BadLine{"uncertainty_negative", with("0.012", "-0.012")},
                      BadLine{"set_not_a_flag", with("false", "0")},
                      BadLine{"set_uncertainty_without_a_set", with("\"set\":false", "\"set\":false,\"setUncertainty\":1")},
                      BadLine{"too_long", with("\"set\":false", "\"set\":false,\"x\":\"" + QByteArray(2000, 'x') + "\"")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ClockLog, SkipsAndCountsWhatIsNoVisitAndAppendsAfterACutLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clock.jsonl"));
  {
    // The inner block closes the file, which writes its buffer out before the append opens the
    // same path.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The extra newline leaves an empty line after the visit.
    file.write(ctlaccess::ClockVisitLine(sample(false)) + '\n');
    file.write(QByteArray::fromHex("fffe0062696e6172790a"));  // bytes, a NUL among them
    // No newline follows the cut text, so the append has to begin a new line first, or its visit
    // would be lost in the cut one.
    file.write(kGood.left(70));
  }
  const auto appended = ctlaccess::AppendClockVisit(path, sample(true));
  ASSERT_TRUE(appended) << appended.failure().text.toStdString();
  const auto read = ctlaccess::ReadClockLog(path);
  ASSERT_TRUE(read);
  const ctlaccess::ClockLog& log = *read;
  ASSERT_EQ(log.visits.size(), 2u);
  EXPECT_EQ(log.visits[0], sample(false));
  EXPECT_EQ(log.visits[1], sample(true)) << "the line after a cut one stands on its own";
  // The binary line and the cut line make two; the empty line is not counted.
  EXPECT_EQ(log.skippedLines, 2);
}

TEST(ClockLog, AMissingFileIsAnEmptyLogAndALinkIsNeverFollowed) {
  QTemporaryDir dir;
  const auto none = ctlaccess::ReadClockLog(dir.filePath(QStringLiteral("clock.jsonl")));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->visits.empty());

  const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
  const QString link = dir.filePath(QStringLiteral("linked.jsonl"));
  // The target is not created beforehand, so an append that went through the link would show up as
  // a new file.
  ASSERT_TRUE(QFile::link(elsewhere, link));
  const auto appended = ctlaccess::AppendClockVisit(link, sample(false));
  ASSERT_FALSE(appended);
  EXPECT_FALSE(appended.failure().text.isEmpty());
  EXPECT_FALSE(QFile::exists(elsewhere)) << "a dangling link is not followed to create its target";
  EXPECT_FALSE(ctlaccess::ReadClockLog(dir.path())) << "a folder is no log";
}

}  // namespace
