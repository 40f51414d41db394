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

}  // namespace
}  // namespace ctltool
