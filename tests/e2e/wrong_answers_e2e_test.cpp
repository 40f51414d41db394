// A controller that now and then answers wrongly in a sound frame (cut short,
// half the data, an earlier request's answer): the window's reads still end
// byte-exact and show only true values, with no box.
#include <QFile>

#include "ctlaccess/services/power.h"
#include "tests/e2e/ctlaccess_fixture.h"

namespace {

using e2e::CtlaccessTest;
using platform::BoxAnswer;

// The emulator spoils answers at a fixed interval, and the tests compare the result with the bytes
// served. A spoiled answer that was accepted would show as a difference, and one that was given up
// on as an extra box.
class WrongAnswersEndToEnd : public CtlaccessTest {
 protected:
  QString target() const { return outputPath(QStringLiteral("read.bin")); }
  // Gives back the path, so the call can stand directly in the controller's argument list.
  QString serve(const QString& name, const QByteArray& bytes) {
    const QString served = emulator_.temporaryPath(name);
    writeFile(served, bytes);
    return served;
  }
};

TEST_F(WrongAnswersEndToEnd, TheSoftwareImageEndsByteExact) {
  QByteArray flash(0x6000, '\0');
  // The shift by 9 changes the pattern every 512 bytes: byte 0 is 0 and byte 512 is 1. Data taken
  // from another 512-byte block of the image therefore differs from what belongs there, which a
  // constant fill would hide.
  for (qsizetype i = 0; i < flash.size(); ++i) flash[i] = static_cast<char>((i * 131) ^ (i >> 9));
  startController({QStringLiteral("--flash-file"), serve(QStringLiteral("flash.bin"), flash),
                   QStringLiteral("--wrong-answer-every"), QStringLiteral("4")});
  auto& w = openWindow();
  dialogs_.name = target();
  boxes_.answer({BoxAnswer::No, BoxAnswer::Yes});  // the odd size read as reported; save
  w.SBtnGet->click();
  ASSERT_EQ(boxes_.shown.size(), 2u) << "the size question and the save question, no error box";
  EXPECT_EQ(CtlaccessTest::readFile(target()), flash);
}

TEST_F(WrongAnswersEndToEnd, TheJournalEndsByteExact) {
  const QByteArray journal = e2e::makeJournal(600, 0);
  startController({QStringLiteral("--journal-file"), serve(QStringLiteral("journal.dat"), journal),
                   QStringLiteral("--wrong-answer-every"), QStringLiteral("3")});
  auto& w = openWindow();
  dialogs_.name = target();
  boxes_.answer({BoxAnswer::Yes});
  w.SBtnJurLink->click();
  // One box means that the wrong answers, one in three here, were dealt with without asking the
  // user to repeat.
  ASSERT_EQ(boxes_.shown.size(), 1u) << "the save question alone";
  EXPECT_EQ(CtlaccessTest::readFile(target()), journal);
}

TEST_F(WrongAnswersEndToEnd, TheInformationTabReadsItsHeaderWholeAndOnlyTrueObjects) {
  qsizetype headerSize = 0;
  const QByteArray journal = e2e::makeJournal(50, 0, &headerSize);
  startController({QStringLiteral("--journal-file"), serve(QStringLiteral("journal.dat"), journal),
                   QStringLiteral("--power"), QStringLiteral("230.5,50,35.25"), QStringLiteral("--wrong-answer-every"),
                   QStringLiteral("1")});
  auto& w = openWindow();
  w.CBoxSize->setCurrentIndex(3);  // portions of 128: the header comes in several
  w.BtnI1->click();
  EXPECT_EQ(w.ImgLamp->accessibleDescription(), QStringLiteral("Лампа: зелёная"));
  EXPECT_TRUE(w.MemoInfo->toPlainText().contains(QStringLiteral("Котельная №2, насосная")))
      << w.MemoInfo->toPlainText().toStdString();
  EXPECT_TRUE(w.StTxtVerLink->text().startsWith(QStringLiteral("Обработчик запросов по связи: Версия 2-1-0-7")));

  w.BtnU->click();
  // The expected text is built with the program's own formatter, so this checks the values and not
  // the layout. All three numbers are exact in binary, so reading them from the command line loses
  // nothing.
  EXPECT_EQ(w.StTxtU->text(), ctlaccess::FormatPowerReadings({230.5F, 50.0F, 35.25F}));
  w.BtnGDTTM->click();
  EXPECT_FALSE(w.StTxtGDTTM->text().isEmpty());
  // The list is not cleared between the three buttons, so this covers all of their reads.
  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
