/*
 * Reads a FLASH image from the emulated controller through the window and compares the saved file
 * with the bytes served. A run asks for the size, puts a question if it is unusual, reads in
 * portions into a staging file and finally asks whether to save. The scripted boxes answer in that
 * order, and a hook notes the status line and progress bar as the save question appears. Runs that
 * are cancelled or fail must leave no target, no staging file and no history entry.
 */
#include <QFile>

#include "tests/e2e/ctlaccess_fixture.h"

namespace {

using e2e::CtlaccessTest;
using platform::BoxAnswer;

class FlashEndToEnd : public CtlaccessTest {
 protected:
  // Serves a FLASH system area of `size` bytes; returns them.
  QByteArray serveFlash(qsizetype size, QStringList extra = {}) {
    QByteArray flash(size, '\0');
    // The product alone repeats every 256 bytes, so a portion written to the wrong place could go
    // unnoticed. The shifted index changes every 512 bytes: bytes 0 and 512 would both be 0, but
    // the second becomes 1.
    for (qsizetype i = 0; i < size; ++i) flash[i] = static_cast<char>((i * 131) ^ (i >> 9));
    const QString served = emulator_.temporaryPath(QStringLiteral("flash.bin"));
    writeFile(served, flash);
    startController(QStringList{QStringLiteral("--flash-file"), served} + extra);
    return flash;
  }
  // The name contains a space and Cyrillic letters, so the whole path through dialog, file and
  // list has to cope with them.
  QString target() const { return outputPath(QStringLiteral("образ ПО.bin")); }
  // Reads the image with the boxes answered in order; gives the status line
  // and the bar as the save question came up.
  struct AtSaveQuestion {
    QString status;
    int barMaximum = 0;
    int barValue = 0;
  };
  AtSaveQuestion readImage(testsupport::WindowUnderTest& w, std::initializer_list<BoxAnswer> answers) {
    AtSaveQuestion at;
    dialogs_.name = target();
    boxes_.onShow = [&](const testsupport::ShownBox& box) {
      // The size question passes through this hook too and is skipped, since nothing has been read
      // at that point.
      if (box.text != QStringLiteral("Записать данные FLASH в файл")) return;
      // Taken now because the panel with the bar is hidden once the run is over.
      at = {w.StTLJurInfo->text(), w.ProgressBJurLnk->maximum(), w.ProgressBJurLnk->value()};
    };
    boxes_.answer(answers);
    w.SBtnGet->click();
    // The hook refers to a local of this function and must not outlive it.
    boxes_.onShow = nullptr;
    return at;
  }
  // Covers the traces a run could leave: the target, the staging file, the history entry, a busy
  // link and a visible panel.
  void expectNoFile(const testsupport::WindowUnderTest& w) {
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(stagingPath()));
    EXPECT_TRUE(w.state().journalHistoryEntries.isEmpty());
    EXPECT_EQ(w.state().link.Busy, 0);
    EXPECT_TRUE(w.PnlLGetJur->isHidden());
  }
};

TEST_F(FlashEndToEnd, AStandardImageIsSavedByteForByteAndBecomesTheNewestFile) {
  // 0x80000 is 524288 bytes or 512 KiB, the size that is read without a question.
  const QByteArray flash = serveFlash(0x80000);
  auto& w = openWindow();
  const AtSaveQuestion at = readImage(w, {BoxAnswer::Yes});

  ASSERT_EQ(boxes_.shown.size(), 1u) << "no question about the size";
  EXPECT_EQ(at.status, QStringLiteral("FLASH 524288 [524288]"));
  EXPECT_EQ(CtlaccessTest::readFile(target()), flash);
  // The newest file stands at the top of the list.
  EXPECT_EQ(w.CBoxJurFile->itemText(0), target());
  EXPECT_EQ(w.StTLJurIFile->text(), target());
  EXPECT_FALSE(QFile::exists(stagingPath()));
  EXPECT_TRUE(w.PnlLGetJur->isHidden());
  EXPECT_TRUE(w.SBtnGet->isEnabled());
}

TEST_F(FlashEndToEnd, A576KiBImageIsReadWholeWithoutAQuestion) {
  // 0x90000 is 589824 bytes, the second size accepted without a question.
  const QByteArray flash = serveFlash(0x90000);
  auto& w = openWindow();
  EXPECT_EQ(readImage(w, {BoxAnswer::Yes}).status, QStringLiteral("FLASH 589824 [589824]"));
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(CtlaccessTest::readFile(target()), flash);
}

// An odd size asks; Yes reads the standard 512 KiB, No the reported size.
struct OddSizeCase {
  const char* name;
  qsizetype served;
  BoxAnswer answer;
  qsizetype read;
};

class FlashOddSizeEndToEnd : public FlashEndToEnd, public ::testing::WithParamInterface<OddSizeCase> {};

TEST_P(FlashOddSizeEndToEnd, AsksAndReadsAsAnswered) {
  const OddSizeCase& c = GetParam();
  const QByteArray flash = serveFlash(c.served);
  auto& w = openWindow();
  // The first answer goes to the size question, the second to the save question.
  const AtSaveQuestion at = readImage(w, {c.answer, BoxAnswer::Yes});

  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess: \"Запрос размера ПО\""));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::WarningYesNoCancel);
  EXPECT_TRUE(boxes_.shown[0].text.startsWith(QStringLiteral("Странный размер ПО = %1\n").arg(c.served)));
  // Both places take the same number, so 600000 gives "FLASH 600000 [600000]".
  EXPECT_EQ(at.status, QStringLiteral("FLASH %1 [%1]").arg(c.read));
  // With Yes to 600000 only the first 524288 bytes are read, so the file is compared with the
  // start of the image.
  EXPECT_EQ(CtlaccessTest::readFile(target()), flash.left(c.read));
}

// 0x7FFFF is 524287, a single byte below the standard size, and is questioned as well.
INSTANTIATE_TEST_SUITE_P(Answers, FlashOddSizeEndToEnd,
                         ::testing::Values(OddSizeCase{"LargerYes", 600000, BoxAnswer::Yes, 0x80000},
                                           OddSizeCase{"LargerNo", 600000, BoxAnswer::No, 600000},
                                           OddSizeCase{"OneShortNo", 0x7FFFF, BoxAnswer::No, 0x7FFFF}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Noise on both wires: damaged answers and requests that get none. The
// window's attempts, 100 ms apart, read the image whole without asking.
TEST_F(FlashEndToEnd, AnImageIsReadWholeOverALineWhoseNoiseHitsBothWays) {
  // A rate of 3e-4 is about one flipped bit in 3333, or one in some 417 bytes, so an image of
  // 16384 bytes meets many. The fixed seed keeps the noise the same from run to run.
  const QByteArray flash = serveFlash(16384, {QStringLiteral("--bit-flip-rate"), QStringLiteral("3e-4"),
                                              QStringLiteral("--noise-both-ways"), QStringLiteral("--seed"),
                                              QStringLiteral("5")});
  auto& w = openWindow();
  // 16384 is not a standard size, so the size question comes first, and No keeps the reported
  // size.
  const AtSaveQuestion at = readImage(w, {BoxAnswer::No, BoxAnswer::Yes});
  ASSERT_EQ(boxes_.shown.size(), 2u) << "the size question and the save question only";
  EXPECT_EQ(at.status, QStringLiteral("FLASH 16384 [16384]"));
  EXPECT_EQ(CtlaccessTest::readFile(target()), flash);
}

TEST_F(FlashEndToEnd, CancelToTheSizeQuestionReadsNothingAndOffersNothing) {
  serveFlash(1000);
  auto& w = openWindow();
  readImage(w, {BoxAnswer::Cancel});
  EXPECT_EQ(boxes_.shown.size(), 1u);
  // No file dialog was opened either, so the run ended before the save stage.
  EXPECT_TRUE(dialogs_.titles.empty());
  expectNoFile(w);
}

TEST_F(FlashEndToEnd, PortionsOf1000Give525StepsAndALastPortionOf288Bytes) {
  const QByteArray flash = serveFlash(0x80000, {QStringLiteral("--log")});
  auto& w = openWindow();
  // Entry 6 is the portion size of 1000 bytes. 524288 bytes make 524 full portions and a rest of
  // 288, hence 525 steps.
  w.CBoxSize->setCurrentIndex(6);
  const AtSaveQuestion at = readImage(w, {BoxAnswer::Yes});
  EXPECT_EQ(at.barMaximum, 525);
  EXPECT_EQ(at.barValue, 525);
  EXPECT_EQ(CtlaccessTest::readFile(target()), flash);
  // 288 bytes (0x0120) at offset 524000 (0x0007FEE0).
  EXPECT_TRUE(emulator_.errorLog().contains(QStringLiteral("21 03 00 09 20 01 E0 FE 07 00"), Qt::CaseInsensitive));
}

TEST_F(FlashEndToEnd, AShortAnswerEndsWithoutAMessageOrFile) {
  serveFlash(0x80000, {QStringLiteral("--short-answer-area"), QStringLiteral("0x0900")});
  auto& w = openWindow();
  // With Yes and a file name ready, a save question would produce a file, so the absence of one
  // shows that none was asked.
  boxes_.setFallback(BoxAnswer::Yes);
  dialogs_.name = target();
  w.SBtnGet->click();
  EXPECT_TRUE(boxes_.shown.empty());
  expectNoFile(w);
}

TEST_F(FlashEndToEnd, ALineCutMidReadEndsWithTheTransportsMessageAndNoFile) {
  serveFlash(0x80000, {QStringLiteral("--cut-after-bytes"), QStringLiteral("1000")});
  auto& w = openWindow();
  dialogs_.name = target();
  // No ends the run at the transport's question instead of repeating the request on a dead line.
  boxes_.setFallback(BoxAnswer::No);
  w.SBtnGet->click();
  // How many boxes the cut brings up is left open; the first must exist before it is indexed.
  ASSERT_FALSE(boxes_.shown.empty());
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение FLASH\""));
  expectNoFile(w);
}

}  // namespace
