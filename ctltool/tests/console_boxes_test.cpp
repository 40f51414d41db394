#include <gtest/gtest.h>

#include "ctltool/console_host.h"

namespace ctltool {
namespace {

using platform::BoxAnswer;
using platform::BoxType;

const QString kRepeatQuestion =
    QStringLiteral("COM2: [Ош=-13] \"Контроллер не ответил за отведённое время\"\nПовторить операцию?");

TEST(ConsoleBoxesTest, RepeatsAsManySeriesAsAskedFor) {
  for (int series = 1; series <= 3; ++series) {
    ToolOptions options;
    options.attemptsSeries = series;
    ConsoleBoxes boxes(options);
    for (int repeat = 1; repeat < series; ++repeat) {
      EXPECT_EQ(boxes.show(kRepeatQuestion, QStringLiteral("ctltool"), BoxType::Question), BoxAnswer::Yes);
    }
    EXPECT_EQ(boxes.show(kRepeatQuestion, QStringLiteral("ctltool"), BoxType::Question), BoxAnswer::No) << series;
    EXPECT_FALSE(boxes.questionUnanswered());
  }
}

TEST(ConsoleBoxesTest, SavesAndReplacesTheFileBeingWritten) {
  ConsoleBoxes boxes{ToolOptions{}};
  EXPECT_EQ(boxes.show(QStringLiteral("Записать журнал в файл"), QStringLiteral("ctltool"), BoxType::Question),
            BoxAnswer::Yes);
  EXPECT_EQ(boxes.show(QStringLiteral("Заменить существующий файл?"), QStringLiteral("ctltool"), BoxType::WarningYesNo),
            BoxAnswer::Yes);
  EXPECT_FALSE(boxes.errorShown());
}

TEST(ConsoleBoxesTest, OddSizeIsAnsweredOnlyByTheOption) {
  const struct {
    OddSizeAnswer option;
    BoxAnswer answer;
  } cases[] = {{OddSizeAnswer::Standard, BoxAnswer::Yes},
               {OddSizeAnswer::Reported, BoxAnswer::No},
               {OddSizeAnswer::Unanswered, BoxAnswer::Cancel}};
  for (const auto& c : cases) {
    ToolOptions options;
    options.oddSize = c.option;
    ConsoleBoxes boxes(options);
    EXPECT_EQ(boxes.show(QStringLiteral("Странный размер ПО = 1000"), QStringLiteral("ctltool"),
                         BoxType::WarningYesNoCancel),
              c.answer);
    EXPECT_EQ(boxes.questionUnanswered(), c.option == OddSizeAnswer::Unanswered);
  }
}

TEST(ConsoleBoxesTest, ErrorsAreNoted) {
  ConsoleBoxes boxes{ToolOptions{}};
  EXPECT_EQ(boxes.show(QStringLiteral("НЕ УДАЛОСЬ!"), QStringLiteral("ctltool"), BoxType::Error), BoxAnswer::Ok);
  EXPECT_TRUE(boxes.errorShown());
}

TEST(RequestStatisticsTest, PrintsTotalsThenEachFailureWithTheLibrarysText) {
  RequestStatistics recorded;
  recorded.requests = 12;
  recorded.answers = 10;
  recorded.bytesSent = 120;
  recorded.bytesReceived = 10240;
  recorded.failures = {{-16, 1}, {-14, 1}};
  const ZrvErr2strFunction text = [](int32_t code) -> const char* { return code == -14 ? "\xCF\xEB\xEE\xF5\xEE" : ""; };
  EXPECT_EQ(StatisticsLines(recorded, QStringLiteral("COM2"), text),
            (QStringList{QStringLiteral("COM2: 12 requests, 10 answers, 120 bytes sent, 10240 bytes received"),
                         QStringLiteral("COM2: 1 failed with -16"), QStringLiteral("COM2: 1 failed with -14 Плохо")}));
  EXPECT_EQ(StatisticsLines(RequestStatistics{}, QStringLiteral("COM1"), nullptr),
            QStringList{QStringLiteral("COM1: 0 requests, 0 answers, 0 bytes sent, 0 bytes received")});
}

}  // namespace
}  // namespace ctltool
