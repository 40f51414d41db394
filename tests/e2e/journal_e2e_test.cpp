/*
 * Downloads, saves and loads journals through the window against an emulated controller, and
 * compares the files, widgets and program state with the bytes that controller served. A test
 * queues its box answers and file dialog name before it clicks, because the click on the download
 * button returns only once the transfer and its questions are over. What has to happen in between,
 * such as reading a label, filling the disk or pressing Stop, hangs on the box handler or on a
 * timer. The later tests break off the transfer or spoil the save, then check what is left of the
 * target, the staging file and the history.
 */
#include <QDir>
#include <QTest>
#include <sys/stat.h>
#include <QFileInfo>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "tests/e2e/ctlaccess_fixture.h"
#include "tests/support/full_disk.h"

namespace {

using e2e::CtlaccessTest;
using platform::BoxAnswer;

class JournalEndToEnd : public CtlaccessTest {
 protected:
  // Serves a generated journal from a file; returns its bytes.
  QByteArray serveJournal(uint32_t records, QStringList extra = {}) {
    // Sets headerSize_ as a side effect, so a test that uses that field has to call serveJournal()
    // first.
    const QByteArray journal = e2e::makeJournal(records, 0, &headerSize_);
    const QString served = emulator_.temporaryPath(QStringLiteral("served.dat"));
    writeFile(served, journal);
    // The extra switches go after the journal's own, which lets each test add one fault to the
    // same setup.
    startController(QStringList{QStringLiteral("--journal-file"), served} + extra);
    return journal;
  }
  // Looks for every trace a saved journal would leave, and for a link left busy. The check of
  // target() means something only if the dialog was told to return that name and the test put no
  // file there itself.
  void expectNothingSaved(const testsupport::WindowUnderTest& w) {
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(QFile::exists(stagingPath()));
    EXPECT_FALSE(w.state().staging().TempFileHeld());
    EXPECT_TRUE(w.state().journalHistoryEntries.isEmpty());
    EXPECT_EQ(w.state().link.Busy, 0);
    EXPECT_TRUE(w.PnlLGetJur->isHidden());
  }
  QString target() const { return outputPath(QStringLiteral("журнал котельной.dat")); }
  // Downloads and saves under `name`; gives the status line as the save question came up.
  QString downloadSavingTo(testsupport::WindowUnderTest& w, const QString& name) {
    dialogs_.name = name;
    QString status;
    // The label is read while the box is up, since the text may change once the question is
    // answered. With several boxes the last reading wins.
    boxes_.onShow = [&](const testsupport::ShownBox&) { status = w.StTLJurInfo->text(); };
    boxes_.answer({BoxAnswer::Yes});
    w.SBtnJurLink->click();
    // The handler refers to the local status, so it must be gone before this method returns; a
    // later box would write to a dead variable.
    boxes_.onShow = nullptr;
    return status;
  }

  // Length of the header at the start of the served journal; 0 until serveJournal() has run.
  qsizetype headerSize_ = 0;
};

// The journal is its header followed by its data, so the data size expected in the labels is the
// total less headerSize_.
TEST_F(JournalEndToEnd, AFullDownloadIsTheControllersJournalByteForByteAndLoadsAgain) {
  const QByteArray journal = serveJournal(3000);
  auto& w = openWindow();
  const QString statusAtQuestion = downloadSavingTo(w, target());

  EXPECT_EQ(CtlaccessTest::readFile(target()), journal);
  const qsizetype dataSize = journal.size() - headerSize_;
  EXPECT_EQ(statusAtQuestion, QStringLiteral("Заголовок %1, данные %2").arg(headerSize_).arg(dataSize));
  EXPECT_EQ(w.StTLJurISize->text(), QStringLiteral("Заголовок %1, данные %2").arg(headerSize_).arg(dataSize));
  EXPECT_EQ(w.StTLJurIFile->text(), target());
  EXPECT_EQ(w.CBoxJurFile->itemText(0), target());
  EXPECT_FALSE(QFile::exists(stagingPath()));
  EXPECT_TRUE(w.PnlLGetJur->isHidden());
  EXPECT_TRUE(w.SBtnJurLink->isEnabled());

  // The save question of the download is still in the list; without clearing it the check below
  // could not speak for the load alone.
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
  downloadSavingTo(w, target());
  EXPECT_EQ(CtlaccessTest::readFile(target()), journal.left(headerSize_));
  EXPECT_EQ(w.StTLJurISize->text(), QStringLiteral("Заголовок %1").arg(headerSize_));
}

// An empty journal is still offered and saved, as a file of 0 bytes. The label of the transfer
// shows both zeros at the question, while the size label afterwards holds just a space.
TEST_F(JournalEndToEnd, EmptyAreasSaveAnEmptyFile) {
  const QString served = emulator_.temporaryPath(QStringLiteral("empty.dat"));
  writeFile(served, QByteArray());
  startController({QStringLiteral("--journal-file"), served});
  auto& w = openWindow();
  EXPECT_EQ(downloadSavingTo(w, target()), QStringLiteral("Заголовок 0, данные 0"));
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
    // Each pass saves under its own name, portions-0.dat and portions-7.dat. A file already there
    // would bring up the replace question, for which downloadSavingTo() queues no answer.
    const QString name = outputPath(QStringLiteral("portions-%1.dat").arg(item));
    downloadSavingTo(w, name);
    EXPECT_EQ(CtlaccessTest::readFile(name), journal) << "item " << item;
  }
}

TEST_F(JournalEndToEnd, AShortAnswerEndsTheTransferWithoutAFile) {
  serveJournal(500, {QStringLiteral("--short-answer-area"), QStringLiteral("0x0B01")});
  auto& w = openWindow();
  dialogs_.name = target();
  // Yes to whatever is asked: if a save question did come up, a file would be written and the
  // checks below would fail.
  boxes_.setFallback(BoxAnswer::Yes);
  w.SBtnJurLink->click();
  EXPECT_TRUE(boxes_.shown.empty()) << "a short portion ends the transfer without a message";
  expectNothingSaved(w);
}

// Ways a user ends a running transfer: the Stop button, closing the window, or
// the exit button, which stops the exchange before it closes the port.
enum class Interruption { Stop, CloseWindow, Exit };

class JournalInterrupted : public JournalEndToEnd, public ::testing::WithParamInterface<Interruption> {};

// The lambda turns each value into the last part of the test's name, so a failure reads as Stop,
// CloseWindow or Exit and not as an index.
INSTANTIATE_TEST_SUITE_P(ByStopCloseOrExit, JournalInterrupted,
                         ::testing::Values(Interruption::Stop, Interruption::CloseWindow, Interruption::Exit),
                         [](const auto& testInfo) {
                           switch (testInfo.param) {
                             case Interruption::Stop: return "Stop";
                             case Interruption::CloseWindow: return "CloseWindow";
                             case Interruption::Exit: return "Exit";
                           }
                           return "";
                         });

TEST_P(JournalInterrupted, EndsTheTransferWithoutAFileOrABox) {
  const Interruption interruption = GetParam();
  // At 9600 baud the transfer has to be still running when the timer fires after 600 ms. Fewer
  // records or a faster line could let it finish first, with nothing left to interrupt.
  serveJournal(400, {QStringLiteral("--baud"), QStringLiteral("9600")});
  auto& w = openWindow();
  dialogs_.name = target();
  boxes_.setFallback(BoxAnswer::Yes);
  bool stopShown = false;
  // Set before the click, because the click does not return until the transfer ends; the timer
  // fires from the events handled meanwhile. The button's state is noted inside the callback, as
  // the button is hidden again afterwards.
  QTimer::singleShot(600, &w, [&] {
    stopShown = w.SBtnComStop->isVisible() && w.SBtnComStop->isEnabled();
    switch (interruption) {
      case Interruption::Stop: w.SBtnComStop->click(); break;
      case Interruption::CloseWindow: w.close(); break;
      case Interruption::Exit: w.SBtnExit->click(); break;
    }
  });
  // The window must be shown: isVisible() is false for children of a hidden window, so stopShown
  // could never become true.
  w.show();
  w.SBtnJurLink->click();
  EXPECT_TRUE(stopShown);
  expectNothingSaved(w);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(w.SBtnComStop->isHidden());
  EXPECT_EQ(w.isVisible(), interruption == Interruption::Stop);
  if (interruption == Interruption::Exit) {
    w.close();  // the window's end
    EXPECT_EQ(w.state().link.Busy, 0);
    EXPECT_TRUE(QFile::exists(settingsPath())) << "the shutdown ran in full once the transfer had ended";
  }
}

// The cut after 500 bytes comes at about the 32nd request, as 500 / 16 is a little over 31. Which
// read it hits is not fixed, so only the beginnings of the caption and the text are compared.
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

TEST_F(JournalEndToEnd, ReplaceRefusedAndStagingKeptOutlivesTheProgramAndSaysWhere) {
  const QByteArray journal = serveJournal(50);
  auto& w = openWindow();
  writeFile(target(), "previous journal");
  dialogs_.name = target();
  const QString kept = stagingPath();
  // In order: save, do not replace the old file, do not delete the staged journal, and acknowledge
  // the notice of where it stays.
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No, BoxAnswer::Ok});
  w.SBtnJurLink->click();
  ASSERT_EQ(boxes_.shown.size(), 4u);
  EXPECT_EQ(boxes_.shown[1].text, QStringLiteral("Заменить существующий файл?\n\"%1\"").arg(target()));
  EXPECT_EQ(boxes_.shown[2].text, QStringLiteral("Удалить журнал?\n\"%1\"").arg(kept));
  EXPECT_EQ(boxes_.shown[3].text, QStringLiteral(" Данные остались во временном файле\n\"%1\"").arg(kept));
  EXPECT_EQ(CtlaccessTest::readFile(target()), QByteArray("previous journal"));
  EXPECT_EQ(CtlaccessTest::readFile(kept), journal) << "No keeps the staging file";
  closeWindow();
  EXPECT_EQ(CtlaccessTest::readFile(kept), journal) << "also after the program ends";
}

// A copy that opened its target first would empty its own source, so the staged journal is
// compared in full after the failure. The second pass reaches the same file through a symbolic
// link, which a plain comparison of paths would miss.
TEST_F(JournalEndToEnd, SavingOverTheStagingFileItselfIsAFailedCopy) {
  const QByteArray journal = serveJournal(50);
  auto& w = openWindow();
  for (const bool throughALink : {false, true}) {
    const QString staging = stagingPath();
    QString chosen = staging;
    if (throughALink) {
      chosen = outputPath(QStringLiteral("ссылка.dat"));
      ASSERT_TRUE(QFile::link(staging, chosen));
    }
    boxes_.shown.clear();
    dialogs_.name = chosen;
    // Yes saves, Ok takes the failure message, No keeps the staging file, and Ok closes the last
    // box. No replace question comes, though the chosen file exists.
    boxes_.answer({BoxAnswer::Yes, BoxAnswer::Ok, BoxAnswer::No, BoxAnswer::Ok});
    w.SBtnJurLink->click();
    ASSERT_EQ(boxes_.shown.size(), 4u) << chosen.toStdString();
    EXPECT_EQ(boxes_.shown[1].text,
              QStringLiteral("Копирование файла \"%1\"\nв файл \"%2\"\n НЕ УДАЛОСЬ!").arg(staging, chosen));
    EXPECT_EQ(boxes_.shown[2].text, QStringLiteral("Удалить журнал?\n\"%1\"").arg(staging));
    EXPECT_EQ(CtlaccessTest::readFile(staging), journal) << "No keeps the journal, whole";
    EXPECT_TRUE(w.state().journalHistoryEntries.isEmpty()) << "no success is reported";
  }
}

TEST_F(JournalEndToEnd, LoadingANamedPipeAnswersAtOnceWithTheCannotOpenBox) {
  startController({});
  auto& w = window();
  const QString pipe = outputPath(QStringLiteral("канал.dat"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  dialogs_.name = pipe;
  // No writer ever comes. Should the window wait for one, a writer comes
  // after all, long after, so that the test ends and says so.
  std::mutex mutex;
  std::condition_variable clicked;
  bool done = false;
  bool writerNeeded = false;
  // Opening a pipe for reading normally blocks until a writer appears. This thread waits for the
  // click to finish, and steps in as that writer after 60 seconds, so a blocked window fails the
  // test and does not hang it.
  std::thread writer([&] {
    std::unique_lock lock(mutex);
    if (clicked.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) return;
    writerNeeded = true;
    // With O_NONBLOCK the open fails at once if nobody reads the pipe, so join() below cannot hang
    // here. If the window is waiting, the open succeeds and frees it.
    const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  w.SBtnJurLoad->click();
  {
    // Set under the mutex, so the thread cannot miss the notification between testing done and
    // going to sleep.
    const std::lock_guard lock(mutex);
    done = true;
  }
  clicked.notify_one();
  // After the join the thread is gone, so writerNeeded can be read without the lock.
  writer.join();
  EXPECT_FALSE(writerNeeded) << "the window waited for a writer of the pipe";
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Не могу открыть файл\n\"%1\"").arg(pipe));
  EXPECT_TRUE(w.state().journalHistoryEntries.isEmpty());
}

TEST_F(JournalEndToEnd, TheHistoryFieldShowsTheNewestFileAgainAndNeverTakesTypedText) {
  const QByteArray journal = serveJournal(50);
  auto& w = openWindow();
  downloadSavingTo(w, target());
  ASSERT_EQ(w.CBoxJurFile->currentText(), target());

  w.CBoxJurFile->setEditText(QStringLiteral("набрано вручную"));
  QTest::keyClick(w.CBoxJurFile, Qt::Key_Return);
  EXPECT_EQ(w.CBoxJurFile->count(), 1) << "Enter does not make the typed text an entry";

  dialogs_.name = target();
  w.SBtnJurLoad->click();
  // The list still holds the save question from the download. A question as the last box therefore
  // means that loading added no error box.
  EXPECT_TRUE(boxes_.shown.empty() || boxes_.shown.back().type == platform::BoxType::Question);
  EXPECT_EQ(w.CBoxJurFile->currentText(), target()) << "loading entry 0 again shows it again";
  EXPECT_EQ(w.CBoxJurFile->count(), 1);
}

TEST_F(JournalEndToEnd, AFullTargetFolderEndsWithTheCopyMessageAndKeepsTheOldFile) {
  serveJournal(800);
  auto& w = openWindow();
  writeFile(target(), "previous journal");
  dialogs_.name = target();
  // Once the journal is staged, the target's disk is full.
  testsupport::FullDisk full(RLIM_INFINITY);
  // The limit holds only from the replace question to the next box, which is the span of the copy.
  // The journal must be larger than the limit of 1000, or the copy would succeed.
  boxes_.onShow = [&](const testsupport::ShownBox& box) {
    if (box.text.startsWith(QStringLiteral("Заменить"))) {
      full.limitTo(1000);
    } else {
      full.lift();
    }
  };
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok, BoxAnswer::Yes});
  w.SBtnJurLink->click();
  // Lifts the limit even if the replace question was the last box, so that it cannot disturb the
  // checks.
  full.lift();

  ASSERT_EQ(boxes_.shown.size(), 4u);
  EXPECT_EQ(boxes_.shown[2].text,
            QStringLiteral("Копирование файла \"%1\"\nв файл \"%2\"\n НЕ УДАЛОСЬ!").arg(stagingPath(), target()));
  EXPECT_EQ(CtlaccessTest::readFile(target()), QByteArray("previous journal"));
  EXPECT_EQ(QDir(outputPath(QString())).entryList(QDir::Files).size(), 1) << "no half-written copy is left";
  EXPECT_FALSE(QFile::exists(stagingPath())) << "Yes to the delete question";
  EXPECT_TRUE(w.state().journalHistoryEntries.isEmpty());
}

TEST_F(JournalEndToEnd, ASilentControllerEndsWithTheRepeatQuestionAndNoFile) {
  // Written before the window opens the port, so that the timeout applies to this line. The silent
  // object is waited for until it runs out.
  writeFile(programFolder() + QStringLiteral("/zrvCLNK.ini"), "[COM2]\r\nResponseTimeout=250\r\n");
  serveJournal(100, {QStringLiteral("--silent-object"), QStringLiteral("0x0B01")});
  auto& w = openWindow();
  dialogs_.name = target();
  w.SBtnJurLink->click();  // the repeat question is answered No
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Question);
  // The caption names the step that failed: the request for the size of the data, made before any
  // portion of it is read.
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение размера данных журнала\""));
  EXPECT_TRUE(boxes_.shown[0].text.endsWith(QStringLiteral("\nПовторить операцию?")));
  expectNothingSaved(w);
}

}  // namespace
