/*
 * Checks the button that copies the controller's FLASH system area into a file. A click asks for
 * the size, puts a question if the size is unusual, fetches the area in portions into a staging
 * file, then offers to save it under a name from the dialog. A saved image goes to the front of
 * the journal history. When the reading is refused, cancelled or broken off, neither the staging
 * file nor the target may remain. Answers to the boxes are queued in advance, so their order has
 * to match the order of the questions.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "ctlaccess/services/flash_readout.h"
#include "ctlaccess/services/tests/service_fixture.h"

namespace {

using namespace ctlaccess;
using platform::BoxAnswer;
using platform::BoxType;
using servicetest::Bytes;

class FlashReadoutTest : public servicetest::ServiceTest {
 protected:
  // The save dialog gives back this path, so a saved image lands where the tests look for it.
  FlashReadoutTest() { dialogs_.name = target(); }

  QString target() const { return outputPath(QStringLiteral("образ.bin")); }
  void serveFlash(std::size_t size) { controller_.areas[AreaFlashSystem] = servicetest::bytesOf(size, 3); }
  const Bytes& flash() { return controller_.areas[AreaFlashSystem]; }
  // Reads the image; gives the status line as the save question came up.
  QString readSavingAs(std::initializer_list<BoxAnswer> answers) {
    QString status;
    // The status is taken while the save question is open, as that is when the reading is complete
    // and its result still stands on the panel. The text is compared so that an earlier size
    // question does not set it.
    boxes_.onShow = [&](const testsupport::ShownBox& box) {
      if (box.text == QStringLiteral("Записать данные FLASH в файл")) status = panel_.infoText;
    };
    boxes_.answer(answers);
    SBtnGetClick(state_);
    // The handler refers to the local status, so it must be removed before this function returns.
    boxes_.onShow = nullptr;
    return status;
  }
  void expectNothingRead() {
    EXPECT_TRUE(framesOf(wire::FunctionCode::AreaPortion).empty());
    EXPECT_FALSE(QFile::exists(stagingName()));
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_TRUE(state_.journalHistoryEntries.isEmpty());
    EXPECT_EQ(state_.link.Busy, 0);
    EXPECT_FALSE(panel_.panelVisible);
  }
};

TEST_F(FlashReadoutTest, AStandardImageIsReadWithoutAQuestionAndBecomesTheNewestFile) {
  // 524288 bytes are 512 KiB, one of the two sizes taken without a question.
  serveFlash(StandardFlashSize);
  const QString status = readSavingAs({BoxAnswer::Yes});

  EXPECT_EQ(status, QStringLiteral("FLASH 524288 [524288]"));
  EXPECT_EQ(readFile(target()), flash());
  ASSERT_EQ(boxes_.shown.size(), 1u) << "no question about the size";
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Question);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess"));
  EXPECT_EQ(dialogs_.titles, std::vector<QString>{QStringLiteral("Запись данных FLASH в файл")});
  EXPECT_EQ(framesOf(wire::FunctionCode::AreaSize), std::vector<Bytes>{(Bytes{0x21, 1, 0x00, 0x09})});
  // The second portion shows both the step and the byte order: length 00 04 is 1024, offset 00 04
  // 00 00 is 1024.
  EXPECT_EQ(framesOf(wire::FunctionCode::AreaPortion)[1], (Bytes{0x21, 3, 0x00, 0x09, 0x00, 0x04, 0x00, 0x04, 0, 0}))
      << "portions of 1024 bytes from offset 0";
  EXPECT_EQ(state_.journalHistoryEntries.front(), target());
  EXPECT_EQ(state_.lastJournal().LastJournalFile, target());
  EXPECT_FALSE(QFile::exists(stagingName()));
  EXPECT_EQ(state_.link.Busy, 0);
}

TEST_F(FlashReadoutTest, TheAlternativeSizeIsReadWholeWithoutAQuestion) {
  // 589824 bytes are 576 KiB; the status line shows that the reading is not cut at the standard
  // size.
  serveFlash(AltFlashSize);
  EXPECT_EQ(readSavingAs({BoxAnswer::Yes}), QStringLiteral("FLASH 589824 [589824]"));
  EXPECT_EQ(readFile(target()), flash());
  EXPECT_EQ(boxes_.shown.size(), 1u);
}

// An odd reported size asks; each answer has its own outcome.
struct OddSizeCase {
  const char* name;
  // What the controller claims. It serves the full standard image regardless, so the claim and the
  // content can differ.
  uint32_t reported;
  BoxAnswer answer;
  uint32_t expectedRead;  // bytes read and saved
};

class FlashOddSize : public FlashReadoutTest, public ::testing::WithParamInterface<OddSizeCase> {};

TEST_P(FlashOddSize, AsksAndGoesOnAsAnswered) {
  const OddSizeCase& c = GetParam();
  serveFlash(StandardFlashSize);
  controller_.reportedSizes[AreaFlashSystem] = c.reported;
  // The first answer settles the size; the Yes after it accepts the save.
  const QString status = readSavingAs({c.answer, BoxAnswer::Yes});

  ASSERT_FALSE(boxes_.shown.empty());
  EXPECT_EQ(boxes_.shown[0].text,
            QStringLiteral("Странный размер ПО = %1\nПохоже на глюк старого контроллера!\n\n"
                           "Попробовать стандартный размер=512 Кб?\n")
                .arg(c.reported));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess: \"Запрос размера ПО\""));
  EXPECT_EQ(boxes_.shown[0].type, BoxType::WarningYesNoCancel);
  // One arg() call fills both places, as it replaces every %1 in the text.
  EXPECT_EQ(status, QStringLiteral("FLASH %1 [%1]").arg(c.expectedRead));
  // Reading starts at offset 0, so a smaller size gives the beginning of the image: 524287 bytes
  // lack just the last one.
  EXPECT_EQ(readFile(target()), Bytes(flash().begin(), flash().begin() + c.expectedRead));
  EXPECT_TRUE(QFile::exists(target())) << "an empty image is saved as an empty file";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FlashOddSize,
    ::testing::Values(OddSizeCase{"OneShortYesReadsTheStandardSize", StandardFlashSize - 1, BoxAnswer::Yes, StandardFlashSize},
                      OddSizeCase{"OneShortNoReadsTheReportedSize", StandardFlashSize - 1, BoxAnswer::No, StandardFlashSize - 1},
                      OddSizeCase{"ZeroYesReadsTheStandardSize", 0, BoxAnswer::Yes, StandardFlashSize},
                      OddSizeCase{"ZeroNoOffersAnEmptyImage", 0, BoxAnswer::No, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(FlashReadoutTest, CancelToTheSizeQuestionReadsNothingAndSaysNothingMore) {
  serveFlash(StandardFlashSize);
  controller_.reportedSizes[AreaFlashSystem] = 12345;
  readSavingAs({BoxAnswer::Cancel});
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.titles.empty());
  expectNothingRead();
}

TEST_F(FlashReadoutTest, PortionsOf1000GiveA525StepBarAndALastPortionOf288Bytes) {
  serveFlash(StandardFlashSize);
  state_.linkSettings.PortionSize = 1000;
  int barMaximumAtQuestion = 0;
  int barPositionAtQuestion = 0;
  boxes_.onShow = [&](const testsupport::ShownBox&) {
    barMaximumAtQuestion = panel_.barMaximum;
    barPositionAtQuestion = panel_.barPosition;
  };
  boxes_.answer({BoxAnswer::Yes});
  SBtnGetClick(state_);

  // 524288 / 1000 is 524.288, rounded up to 525 steps. The bar must be full by the time the save
  // question appears.
  EXPECT_EQ(barMaximumAtQuestion, 525);
  EXPECT_EQ(barPositionAtQuestion, 525);
  const std::vector<Bytes> portions = framesOf(wire::FunctionCode::AreaPortion);
  ASSERT_EQ(portions.size(), 525u);
  // 288 bytes (0x0120) at offset 524000 (0x0007FEE0).
  EXPECT_EQ(portions.back(), (Bytes{0x21, 3, 0x00, 0x09, 0x20, 0x01, 0xE0, 0xFE, 0x07, 0x00}));
  EXPECT_EQ(readFile(target()), flash());
}

TEST_F(FlashReadoutTest, AFailedSizeRequestAsksNoQuestionAndReadsNothing) {
  scripted::script().answers.push_back({-30, {}});
  SBtnGetClick(state_);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение размера системной области FLASH\""));
  expectNothingRead();
}

// No to the size question makes the reader go by the reported 4294967295 bytes. The 512 portions
// that exist arrive, and the 513th is refused and not repeated.
TEST_F(FlashReadoutTest, AControllerThatServesLessThanItReportsEndsWithTheTransportsMessageAndNoFile) {
  serveFlash(StandardFlashSize);
  controller_.reportedSizes[AreaFlashSystem] = 0xFFFFFFFF;
  readSavingAs({BoxAnswer::No});
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].caption, QStringLiteral("ctlaccess :\"Чтение FLASH\""));
  EXPECT_EQ(framesOf(wire::FunctionCode::AreaPortion).size(), StandardFlashSize / 1024 + 1);
  EXPECT_FALSE(QFile::exists(stagingName()));
  EXPECT_FALSE(QFile::exists(target()));
  EXPECT_TRUE(state_.journalHistoryEntries.isEmpty());
}

TEST_F(FlashReadoutTest, AShortPortionEndsWithoutAMessageOrFile) {
  serveFlash(StandardFlashSize);
  controller_.shortPortion = 3;
  // Any box that did come up would be answered Yes and recorded, so the empty list below proves
  // that none did.
  boxes_.setFallback(BoxAnswer::Yes);
  SBtnGetClick(state_);
  EXPECT_TRUE(boxes_.shown.empty());
  // Portions are counted from 0 here: number 3 is the fourth request, and nothing is asked after
  // it.
  EXPECT_EQ(framesOf(wire::FunctionCode::AreaPortion).size(), 4u);
  EXPECT_FALSE(QFile::exists(stagingName()));
  EXPECT_FALSE(QFile::exists(target()));
}

TEST_F(FlashReadoutTest, AFailedCopyAsksToDeleteTheFileByItsOwnText) {
  serveFlash(2048);
  controller_.reportedSizes[AreaFlashSystem] = 2048;
  // An empty file already stands at the target, and the copy fails because of it.
  QFile existing(target());
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  // In order: No keeps the reported 2048 bytes, Yes accepts the save, No answers the box that
  // follows the failed copy, and Yes deletes the staging file.
  readSavingAs({BoxAnswer::No, BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::Yes});
  ASSERT_EQ(boxes_.shown.size(), 4u);
  EXPECT_EQ(boxes_.shown[3].text, QStringLiteral("Удалить файл?\n\"%1\"").arg(stagingName()));
  // Still empty, so the file that was there before has not been overwritten.
  EXPECT_TRUE(readFile(target()).empty());
  EXPECT_FALSE(QFile::exists(stagingName()));
}

// Not even the size is requested, and Busy is left to the exchange that set it.
TEST_F(FlashReadoutTest, ABusyLinkStartsNothing) {
  state_.link.Busy = 1;
  SBtnGetClick(state_);
  EXPECT_TRUE(scripted::script().frames.empty());
  EXPECT_EQ(state_.link.Busy, 1);
}

}  // namespace
