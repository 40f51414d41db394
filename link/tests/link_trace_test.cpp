// The trace file: what the writer puts in it, and the summary read back from a
// trace of a read whose answers came damaged.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "link/link_trace.h"
#include "link/zrvclnk_api.h"
#include "tests/support/symbolic_link.h"
#include "wire/payloads.h"
#include "wire/protocol.h"

namespace {

// A file that cannot be opened reads as empty, so a missing trace shows up as a failed comparison
// in the caller.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LinkTrace, DescribesRequestsAndAnswersFromTheProtocolsLayout) {
  // portionRequest takes the count before the offset, while the description prints the offset
  // first.
  const wire::Bytes portion = wire::portionRequest(33, wire::AreaJournalData, 1024, 40960);
  EXPECT_EQ(linklib::DescribeRequest(portion), "net=33 fn=3 area=0x0B01 offset=40960 count=1024");
  const wire::Bytes clock = wire::objectReadRequest(33, wire::ObjDateTime, 8, {});
  EXPECT_EQ(linklib::DescribeRequest(clock), "net=33 fn=2 object=0x0C02 count=8");
  EXPECT_EQ(linklib::DescribeRequest(wire::areaSizeRequest(7, wire::AreaFlashSystem)), "net=7 fn=1 area=0x0900");
  EXPECT_EQ(linklib::DescribeAnswer(wire::areaSizeAnswer(wire::areaSizeRequest(7, wire::AreaFlashSystem), 524288)),
            "net=7 fn=1 area=0x0900 size=524288 result=ok");
  const std::uint8_t data[3] = {1, 2, 3};
  // The count of an answer is the number of data bytes it carries, 3 here, not the 1024 that were
  // asked for.
  EXPECT_EQ(linklib::DescribeAnswer(wire::portionAnswer(portion, data)),
            "net=33 fn=3 area=0x0B01 offset=40960 count=3 result=ok");
  EXPECT_EQ(linklib::DescribeAnswer(wire::errorAnswer(clock, wire::ErrorCode::UnknownAreaOrObject)),
            "net=33 fn=2 result=refused:2");
  // The bytes 1 and 0x0B form area 0x0B01, low byte first. Only one byte of the offset follows, so
  // the description stops there and ends in "short".
  const std::uint8_t cut[5] = {33, 3, 1, 0x0B, 0};
  EXPECT_EQ(linklib::DescribeAnswer(cut), "net=33 fn=3 area=0x0B01 result=short");
}

TEST(LinkTrace, WritesALinePerFrameAsItGoesAndNeverOverAFile) {
  QTemporaryDir dir;
  // Not "COM2.trace": Windows opens the port COM2 for any name "COM2.<anything>".
  const QString path = dir.filePath(QStringLiteral("line2.trace"));
  // Times in the file count from the moment of opening: the clock starts at 5000000, and a frame
  // sent at 5000120 is written as 120.
  std::int64_t clock = 5'000'000;
  linklib::TraceWriter trace([&clock] { return clock; });
  const auto opened = trace.open(path);
  ASSERT_TRUE(opened) << opened.failure().text.toStdString();
  const wire::Bytes request = wire::objectReadRequest(33, wire::ObjDateTime, 8, {});
  clock += 120;
  trace.sent(request);
  const std::uint8_t noise[2] = {0x3F, 0x00};
  clock += 9000;
  trace.noise(noise);
  EXPECT_EQ(readAll(path), "120 -> 21 02 02 0C 08 00 ; net=33 fn=2 object=0x0C02 count=8\n9120 ~ 3F 00 ; noise\n")
      << "each line is in the file before the next comes";
  clock += 10;
  // The reason contains a line break, a separator and a fake result field. Such characters become
  // underscores, so the text cannot start a new line or pass for another field when the trace is
  // read back. The frame is described as an answer, which is why a request shows "result=ok" here.
  trace.dropped(request, "bad\nline ; result=0");
  clock += 10;
  trace.result(ZRV_ERR_CHECKSUM);
  const QList<QByteArray> lines = readAll(path).split('\n');
  // Four lines were written; the fifth element is the empty piece after the last line break.
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[2], "9130 x 21 02 02 0C 08 00 ; reason=bad_line___result__ net=33 fn=2 object=0x0C02 count=8 result=ok");
  EXPECT_EQ(lines[3], "9140 = ; result=-14");

  linklib::TraceWriter second;
  EXPECT_FALSE(second.open(path)) << "a trace never writes over a file";
  // Skipping leaves the test at once, so the checks that need no link come first.
  if (!testsupport::canMakeSymbolicLinks(dir.path())) GTEST_SKIP() << "this user can make no symbolic links here";
  // The link points to a file that does not exist. Opening through it would create that file, so
  // both the refusal and the absence of the target are checked.
  const QString link = dir.filePath(QStringLiteral("link.trace"));
  ASSERT_TRUE(testsupport::makeSymbolicLink(dir.filePath(QStringLiteral("elsewhere")), link));
  EXPECT_FALSE(second.open(link));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

TEST(LinkTrace, ReadsBackWhatItWrote) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.trace"));
  // The clock is a local variable that the writer reads through the lambda, so the test decides
  // how long each exchange takes.
  std::int64_t clock = 0;
  {
    linklib::TraceWriter trace([&clock] { return clock; });
    ASSERT_TRUE(trace.open(path));
    const wire::Bytes request = wire::portionRequest(33, wire::AreaJournalData, 16, 0);
    // Three attempts end in a checksum error and the fourth succeeds: 4 exchanges, 1 answer, and 3
    // retries, each put down to the failure before it.
    for (int attempt = 0; attempt < 3; ++attempt) {
      clock += 1000;
      trace.sent(request);
      clock += 20000;
      trace.dropped(request, "checksum");
      trace.result(ZRV_ERR_CHECKSUM);
    }
    clock += 1000;
    trace.sent(request);
    clock += 20000;
    trace.received(wire::portionAnswer(request, std::vector<std::uint8_t>(16, 0x55)));
    trace.result(0);
  }
  const linklib::TraceSummary summary = linklib::SummariseTrace(readAll(path));
  EXPECT_EQ(summary.exchanges, 4u);
  EXPECT_EQ(summary.answers, 1u);
  EXPECT_EQ(summary.retries, 3u);
  EXPECT_EQ(summary.retryCauses, (std::map<std::int32_t, std::uint64_t>{{ZRV_ERR_CHECKSUM, 3}}));
  EXPECT_EQ(summary.failures, (std::map<std::int32_t, std::uint64_t>{{ZRV_ERR_CHECKSUM, 3}}));
  EXPECT_EQ(summary.droppedFrames, (std::map<std::string, std::uint64_t>{{"checksum", 3}}));
  EXPECT_EQ(summary.badLines, 0u);
}

TEST(LinkTrace, SummarisesAReadWithDamagedAnswers) {
  const linklib::TraceSummary summary = linklib::SummariseTrace(readAll(QStringLiteral(LINK_TRACE_FIXTURE)));
  EXPECT_EQ(summary.exchanges, 5u) << "the line with no sound hex is no exchange";
  EXPECT_EQ(summary.answers, 3u);
  EXPECT_EQ(summary.retries, 2u);
  // The cut line is among the failures but not among the causes, so 3 failures go with only 2
  // retries.
  EXPECT_EQ(summary.retryCauses,
            (std::map<std::int32_t, std::uint64_t>{{ZRV_ERR_TIMEOUT, 1}, {ZRV_ERR_CHECKSUM, 1}}));
  EXPECT_EQ(summary.failures,
            (std::map<std::int32_t, std::uint64_t>{{ZRV_ERR_LINE_CUT, 1}, {ZRV_ERR_TIMEOUT, 1}, {ZRV_ERR_CHECKSUM, 1}}));
  EXPECT_EQ(summary.droppedFrames, (std::map<std::string, std::uint64_t>{{"checksum", 1}}));
  EXPECT_EQ(summary.noiseBytes, 3u);
  ASSERT_EQ(summary.gaps.size(), 1u);
  // The silence runs from 40000 to 1240000; the slowest exchange starts 100 later.
  EXPECT_EQ(summary.gaps[0].at, 40000);
  EXPECT_EQ(summary.gaps[0].length, 1200000);
  // Ordered by duration, longest first, not by time: the first took 1270010 - 1240100 = 29910, and
  // the one sent at 100 comes last.
  ASSERT_EQ(summary.slowest.size(), 3u);
  EXPECT_EQ(summary.slowest[0].sentAt, 1240100);
  EXPECT_EQ(summary.slowest[0].endedAt, 1270010);
  EXPECT_EQ(summary.slowest[0].request, "net=33 fn=3 area=0x0B01 offset=40960 count=16");
  EXPECT_EQ(summary.slowest[1].sentAt, 1271000);
  EXPECT_EQ(summary.slowest[2].sentAt, 100);
  EXPECT_EQ(summary.badLines, 2u);
}

TEST(LinkTrace, AHostileTraceIsCountedNotTrusted) {
  // Nine lines go in, of which one counts as an exchange and eight as bad. The line at 45 follows
  // one at 50, so its time runs backwards. The last piece is given its length of 6 because it
  // begins with a zero byte, which would otherwise end the string.
  const QByteArray hostile = QByteArray("10 -> 21 ; x\n") + "20 = 01 ; result=0\n" + "-5 = ; result=0\n" +
                             "30 x 21 03 ; reason=\n" + "40 = ; result=99999999999\n" + "50 -> 21 03 ; fine\n" +
                             "45 = ; result=0\n" + QByteArray(100000, 'A') + "\n" + QByteArray("\0\xff ; \n", 6);
  const linklib::TraceSummary summary = linklib::SummariseTrace(hostile);
  EXPECT_EQ(summary.exchanges, 1u);
  EXPECT_EQ(summary.answers, 0u) << "a time that runs backwards is not taken";
  EXPECT_EQ(summary.badLines, 8u);
}

}  // namespace
