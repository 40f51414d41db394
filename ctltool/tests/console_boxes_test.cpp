/*
 * Checks the console's policy choices and its wording with no port opened and no process started.
 * The statistics and failure tests fill plain structs by hand, pass them to the formatting
 * functions and compare whole lines or key parts. The policy tests instead call the returned
 * objects the way a running exchange would and look at the decisions. No state is shared, so the
 * tests can run in any order.
 */
#include <gtest/gtest.h>

#include "ctltool/console_host.h"
#include "ctltool/exit_codes.h"
#include "ctltool/statistics_text.h"

namespace ctltool {
namespace {

using ctlaccess::Failure;
using ctlaccess::FailureClass;

// The first series is not a repeat: asking for 3 means two repeats are granted and the next is
// denied. With 1 the inner loop runs zero times and the first request is denied.
TEST(ConsoleExchangePolicyTest, RepeatsAsManySeriesAsAskedFor) {
  for (int series = 1; series <= 3; ++series) {
    ctlaccess::SeriesExchangePolicy policy = ConsoleExchangePolicy(series, false, QStringLiteral("COM2"));
    for (int repeat = 1; repeat < series; ++repeat) EXPECT_TRUE(policy.repeatSeries(Failure{}));
    EXPECT_FALSE(policy.repeatSeries(Failure{})) << series;
  }
}

TEST(ConsoleOddSizeTest, OddSizeIsAnsweredOnlyByTheOption) {
  EXPECT_EQ(ConsoleOddSize(OddSizeAnswer::Standard).sizeToRead(1000), ctlaccess::StandardFlashSize);
  EXPECT_EQ(ConsoleOddSize(OddSizeAnswer::Reported).sizeToRead(1000), 1000u);
  EXPECT_FALSE(ConsoleOddSize(OddSizeAnswer::Unanswered).sizeToRead(1000));
}

TEST(RequestStatisticsTest, PrintsTotalsThenEachFailureWithTheLibrarysText) {
  ctlaccess::RequestStatistics recorded;
  recorded.requests = 12;
  recorded.answers = 10;
  recorded.bytesSent = 120;
  recorded.bytesReceived = 10240;
  recorded.failures = {{-16, 1}, {-14, 1}};
  recorded.seconds = 2.5;
  recorded.dataBytes = 10000;
  // From these numbers come 10000 / 2.5 = 4000 bytes a second, and (0.5 - 0.3) / 10 = 20.0 ms
  // before an answer began.
  recorded.answeredSeconds = 0.5;
  recorded.answeredLineSeconds = 0.3;
  recorded.answersAtKnownRate = 10;
  const ZrvErr2strFunction text = [](int32_t code) -> const char* { return code == -14 ? "\xCF\xEB\xEE\xF5\xEE" : ""; };
  EXPECT_EQ(StatisticsLines({QStringLiteral("COM2"), recorded, {}, text}),
            (QStringList{QStringLiteral("COM2: 12 requests, 10 answers, 120 bytes sent, 10240 bytes received"),
                         QStringLiteral("COM2: 2.5 s in requests, 4000 data bytes a second, answers began 20.0 ms after "
                                        "their requests"),
                         QStringLiteral("COM2: 1 failed with -16 \"\""),
                         QStringLiteral("COM2: 1 failed with -14 \"Плохо\"")}));
  // With no requests there is nothing to divide by, so the timing line is left out, and a null
  // text function is accepted when no failure needs it.
  EXPECT_EQ(StatisticsLines({QStringLiteral("COM1"), ctlaccess::RequestStatistics{}, {}, nullptr}),
            QStringList{QStringLiteral("COM1: 0 requests, 0 answers, 0 bytes sent, 0 bytes received")});
}

TEST(FailureReportTest, EachClassHasItsExitCode) {
  const std::pair<FailureClass, int> cases[] = {
      {FailureClass::LinkNotOpen, ExitLinkNotOpened}, {FailureClass::NoAnswer, ExitNoAnswer},
      {FailureClass::Damaged, ExitNoAnswer},          {FailureClass::LineLost, ExitNoAnswer},
      {FailureClass::ShortAnswer, ExitNoAnswer},      {FailureClass::Refused, ExitRefused},
      {FailureClass::Local, ExitFileNotWritten},      {FailureClass::Unanswered, ExitQuestionUnanswered},
      {FailureClass::Stopped, ExitInterrupted},
  };
  for (const auto& [kind, code] : cases) EXPECT_EQ(ExitCodeOf(Failure{kind}), code);
}

TEST(FailureReportTest, AShortPortionIsNamedWithItsNumbers) {
  Failure failure{FailureClass::ShortAnswer};
  failure.operation = ctlaccess::Operation::Flash;
  failure.received = 1023;
  failure.expected = 1024;
  failure.offset = 40960;
  EXPECT_EQ(FailureText(failure, QStringLiteral("COM2")),
            QStringLiteral("ctltool: reading the software image: portion at offset 40960: 1023 bytes of 1024"));
}

// The message names the link by the string passed in, here the device option, and not by the port
// number in the failure.
TEST(FailureReportTest, ASilentControllerSuggestsTheNetworkNumberAndTheLine) {
  Failure failure{FailureClass::NoAnswer};
  failure.code = -13;
  failure.port = 1;
  failure.text = QStringLiteral("Контроллер не ответил за отведённое время");
  const QString text = FailureText(failure, QStringLiteral("--device /dev/ttyUSB9"));
  EXPECT_TRUE(text.contains(QStringLiteral("--device /dev/ttyUSB9 [-13] \"Контроллер не ответил"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("--net"))) << text.toStdString();
}

}  // namespace
}  // namespace ctltool
