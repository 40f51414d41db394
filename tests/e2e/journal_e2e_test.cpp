#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTimer>

#include "tests/e2e/ctlaccess_fixture.h"

namespace {

using e2e::CtlaccessTest;
using platform::BoxAnswer;

class JournalEndToEnd : public CtlaccessTest {
 protected:
  // Serves a generated journal from a file; returns its bytes.
  QByteArray serveJournal(uint32_t records, QStringList extra = {}) {
    const QByteArray journal = e2e::makeJournal(records, 0, &headerSize_);
    const QString served = emulator_.temporaryPath(QStringLiteral("served.dat"));
    writeFile(served, journal);
    startController(QStringList{QStringLiteral("--journal-file"), served} + extra);
    return journal;
  }
  ctlaccess::TFrmMain& openWindow() {
    auto& w = window();
    w.SBtnComOpenClose->click();
    EXPECT_EQ(w.linkContext().IsOpen, 1);
    return w;
  }
  void expectNothingSaved(const ctlaccess::TFrmMain& w) {
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(stagingPath()));
    EXPECT_FALSE(w.stagingFile().TempFileHeld());
    EXPECT_TRUE(w.journalHistory().isEmpty());
    EXPECT_EQ(w.linkContext().Busy, 0);
    EXPECT_TRUE(w.PnlLGetJur->isHidden());
  }
  QString target() const { return outputPath(QStringLiteral("журнал котельной.dat")); }

  qsizetype headerSize_ = 0;
};

TEST_F(JournalEndToEnd, AFullDownloadIsTheControllersJournalByteForByteAndLoadsAgain) {
  const QByteArray journal = serveJournal(3000);
  auto& w = openWindow();
  dialogs_.name = target();
  QString statusAtQuestion;
  boxes_.onShow = [&](const testsupport::ShownBox&) { statusAtQuestion = w.StTLJurInfo->text(); };
  boxes_.answer({BoxAnswer::Yes});
  w.SBtnJurLink->click();

  EXPECT_EQ(CtlaccessTest::readFile(target()), journal);
  const qsizetype dataSize = journal.size() - headerSize_;
  EXPECT_EQ(statusAtQuestion, QStringLiteral("Заголовок %1, данные %2").arg(headerSize_).arg(dataSize));
  EXPECT_EQ(w.StTLJurISize->text(), QStringLiteral("Заголовок %1, данные %2").arg(headerSize_).arg(dataSize));
  EXPECT_EQ(w.StTLJurIFile->text(), target());
  EXPECT_EQ(w.CBoxJurFile->itemText(0), target());
  EXPECT_FALSE(QFile::exists(stagingPath()));
  EXPECT_TRUE(w.PnlLGetJur->isHidden());
  EXPECT_TRUE(w.SBtnJurLink->isEnabled());

  boxes_.shown.clear();
  dialogs_.name = target();
  w.SBtnJurLoad->click();
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown[0].text.toStdString();
  EXPECT_EQ(dialogs_.initialPaths.back(), target()) << "the dialogs start from the newest journal";
}

TEST_F(JournalEndToEnd, HeaderOnlySavesTheHeaderAlone) {
  const QByteArray journal = serveJournal(200);
  auto& w = openWindow();
  w.ChcBoxJurHeadOnly->setChecked(true);
  dialogs_.name = target();
  boxes_.answer({BoxAnswer::Yes});
  w.SBtnJurLink->click();
  EXPECT_EQ(CtlaccessTest::readFile(target()), journal.left(headerSize_));
  EXPECT_EQ(w.StTLJurISize->text(), QStringLiteral("Заголовок %1").arg(headerSize_));
}

TEST_F(JournalEndToEnd, EmptyAreasSaveAnEmptyFile) {
  const QString served = emulator_.temporaryPath(QStringLiteral("empty.dat"));
  writeFile(served, QByteArray());
  startController({QStringLiteral("--journal-file"), served});
  auto& w = openWindow();
  dialogs_.name = target();
  QString statusAtQuestion;
  boxes_.onShow = [&](const testsupport::ShownBox&) { statusAtQuestion = w.StTLJurInfo->text(); };
  boxes_.answer({BoxAnswer::Yes});
  w.SBtnJurLink->click();
  EXPECT_EQ(statusAtQuestion, QStringLiteral("Заголовок 0, данные 0"));
  ASSERT_TRUE(QFile::exists(target()));
  EXPECT_EQ(QFileInfo(target()).size(), 0);
  EXPECT_EQ(w.StTLJurISize->text(), QStringLiteral(" "));
  EXPECT_EQ(w.StTLJurIFile->text(), target());
}

TEST_F(JournalEndToEnd, PortionsOf16And1024GiveTheSameFile) {
  const QByteArray journal = serveJournal(120);
  auto& w = openWindow();
  for (int item : {0, 7}) {
    w.CBoxSize->setCurrentIndex(item);
    const QString name = outputPath(QStringLiteral("portions-%1.dat").arg(item));
    dialogs_.name = name;
    boxes_.answer({BoxAnswer::Yes});
    w.SBtnJurLink->click();
    EXPECT_EQ(CtlaccessTest::readFile(name), journal) << "item " << item;
  }
}

TEST_F(JournalEndToEnd, AShortAnswerEndsTheTransferWithoutAFile) {
  serveJournal(500, {QStringLiteral("--short-answer-area"), QStringLiteral("0x0B01")});
  auto& w = openWindow();
  dialogs_.name = target();
  boxes_.setFallback(BoxAnswer::Yes);
  w.SBtnJurLink->click();
  EXPECT_TRUE(boxes_.shown.empty()) << "a short portion ends the transfer without a message";
  expectNothingSaved(w);
}

TEST_F(JournalEndToEnd, StopEndsTheTransferWithoutAFile) {
  serveJournal(400, {QStringLiteral("--baud"), QStringLiteral("9600")});
  auto& w = openWindow();
  dialogs_.name = target();
  boxes_.setFallback(BoxAnswer::Yes);
  bool stopShown = false;
  QTimer::singleShot(600, &w, [&] {
    stopShown = w.SBtnComStop->isVisible() && w.SBtnComStop->isEnabled();
    w.SBtnComStop->click();
  });
  w.show();
  w.SBtnJurLink->click();
  EXPECT_TRUE(stopShown);
  expectNothingSaved(w);
  EXPECT_TRUE(w.SBtnComStop->isHidden());
}

TEST_F(JournalEndToEnd, ALineCutMidTransferEndsWithTheTransportsMessage) {
  // The emulator counts the bytes it receives: some 60 requests of 16 bytes
  // read this journal, so the cut falls in the middle of the transfer.
  serveJournal(3000, {QStringLiteral("--cut-after-bytes"), QStringLiteral("500")});
  auto& w = openWindow();
  dialogs_.name = target();
  boxes_.setFallback(BoxAnswer::No);
  w.SBtnJurLink->click();
  ASSERT_FALSE(boxes_.shown.empty());
  EXPECT_TRUE(boxes_.shown[0].caption.startsWith(QStringLiteral("ctlaccess :\"Чтение")))
      << boxes_.shown[0].caption.toStdString();
  EXPECT_TRUE(boxes_.shown[0].text.startsWith(QStringLiteral("COM2: [Ош=")));
  expectNothingSaved(w);
}

TEST_F(JournalEndToEnd, AReadOnlyTargetFolderKeepsWhatWasThere) {
  const QByteArray journal = serveJournal(50);
  auto& w = openWindow();
  const QString folder = outputPath(QStringLiteral("только чтение"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString existing = folder + QStringLiteral("/old.dat");
  writeFile(existing, "previous journal");
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  if (QFileInfo(folder).isWritable()) GTEST_SKIP() << "running as a user who may write anywhere";
  dialogs_.name = existing;
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok, BoxAnswer::No});
  w.SBtnJurLink->click();
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(boxes_.shown.size(), 4u);
  EXPECT_TRUE(boxes_.shown[2].text.endsWith(QStringLiteral("НЕ УДАЛОСЬ!")));
  EXPECT_EQ(CtlaccessTest::readFile(existing), QByteArray("previous journal"));
  EXPECT_TRUE(w.stagingFile().TempFileHeld()) << "No keeps the staging file";
  EXPECT_EQ(CtlaccessTest::readFile(stagingPath()), journal);
  w.FormDestroy();
  EXPECT_FALSE(QFile::exists(stagingPath())) << "until the program ends";
}

}  // namespace
