/*
 * Presses the controller information button against an emulated controller and checks what the
 * window then shows: the versions, the header summary and the lamp. A reading asks for the size
 * and the version, then fetches the journal header in portions. The tests stop it at different
 * stages by silencing an object, shortening an answer or cutting the line, and the state of the
 * memo tells how far it got. Wherever the outcome is checked, the lamp ends green after a header
 * read whole and red after one that was not.
 */
#include <QFile>
#include <QTimer>

#include "platform/fixed_pitch_font.h"
#include "tests/e2e/ctlaccess_fixture.h"
#include "tests/support/accessibility_walk.h"
#include "zarven/journal_generator.h"

namespace {

using e2e::CtlaccessTest;
using platform::BoxAnswer;

// The lamp as a screen reader finds it whenever the window lets its events
// run (before each portion, and every 20 ms while an answer comes in): each
// change of its accessible description, in order.
class LampWatch {
 public:
  // Samples the lamp every 5 ms, well within the 20 ms between the window's event runs. The lamp
  // must outlive the watch; the connection itself ends with the timer, which is a member.
  explicit LampWatch(QLabel* lamp) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, lamp] {
      // A colour is added only when it differs from the last one, so a lamp that stays green over
      // two stages gives one entry.
      if (seen.isEmpty() || seen.back() != lamp->accessibleDescription()) seen.push_back(lamp->accessibleDescription());
    });
    timer_.start();
  }

  QStringList seen;

 private:
  QTimer timer_;
};

// The descriptions exactly as the window sets them; the tests compare whole strings.
const QString kGrey = QStringLiteral("Лампа: серая");
const QString kGreen = QStringLiteral("Лампа: зелёная");
const QString kRed = QStringLiteral("Лампа: красная");
const QString kYellow = QStringLiteral("Лампа: жёлтая");

// The summary of the journal ctlemu generates, with its default 1000 records.
const QString kEmulatorSummary = QStringLiteral(
    "К О Н Т Р О Л Л Е Р:  Эмулятор ctlemu\n"
    "   Первое включение    31-Дек-2023, 23:00:00\n"
    "   Последнее включение 01-Янв-2024, 00:00:00\n"
    "   Сохранение настроек 31-Дек-2023, 23:30:15\n"
    "   Запрос параметров   01-Янв-2024, 00:00:05\n"
    "\n"
    "Ж У Р Н А Л\n"
    "\n"
    "   Число записей                    1000\n"
    "   Размер записи                      21\n"
    "   MAX. число переменных в записи      4");

class ControllerInfoEndToEnd : public CtlaccessTest {
 protected:
  // A journal file whose header has `variables` variables, damaged past its
  // start when asked.
  QString journalFile(int variables, bool damaged = false) {
    zarven::JournalDescription description;
    description.controllerName = "Насосная станция";
    description.versionText = "НС-2";
    // The number of variables decides the length of the header, and so how many portions a reading
    // takes.
    for (int v = 0; v < variables; ++v) {
      description.variables.push_back({static_cast<uint16_t>(v + 1), zarven::VariableType::Int16, "П"});
    }
    // Ten records one second apart; these tests read the header and do not look at the records.
    zarven::Journal journal = zarven::buildJournal(description, zarven::RecordRun{10, {2024, 5, 1, 0, 0, 0, 0}, 1000, {}});
    if (damaged) journal.header[100] ^= 0x55;  // in the controller block: the whole header's checksum fails
    // The file is the header followed directly by the records.
    QByteArray bytes(reinterpret_cast<const char*>(journal.header.data()), static_cast<qsizetype>(journal.header.size()));
    bytes.append(reinterpret_cast<const char*>(journal.data.data()), static_cast<qsizetype>(journal.data.size()));
    const QString path = emulator_.temporaryPath(QStringLiteral("journal.dat"));
    writeFile(path, bytes);
    return path;
  }
  // Expects the test to have put this same text into the memo before the click, so that an
  // untouched memo can be told from an emptied one.
  void expectRedWithoutSummary(const testsupport::WindowUnderTest& w) {
    EXPECT_EQ(w.ImgLamp->accessibleDescription(), kRed);
    EXPECT_EQ(w.MemoInfo->toPlainText(), QStringLiteral("прежние сведения")) << "the memo is not touched";
    EXPECT_TRUE(w.BtnI1->isEnabled());
    EXPECT_EQ(w.state().link.Busy, 0);
  }
};

TEST_F(ControllerInfoEndToEnd, ShowsTheEmulatorsVersionsAndHeaderSummaryCharacterForCharacter) {
  startController({});
  auto& w = openWindow();
  w.BtnI1->click();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(w.StTxtVerLink->text(), QStringLiteral("Обработчик запросов по связи: Версия 2-1-0-7 от 15.3.2024"));
  EXPECT_EQ(w.StTxtVersion->text(), QStringLiteral("ZRV-EMU 1.0"));
  EXPECT_EQ(w.MemoInfo->toPlainText(), kEmulatorSummary);
  EXPECT_EQ(w.ImgLamp->accessibleDescription(), kGreen);
  EXPECT_TRUE(w.BtnI1->isEnabled());
  EXPECT_EQ(w.state().link.Busy, 0);
  // Screen readers read the versions shown, not what the texts are for.
  EXPECT_EQ(testsupport::AccessibilityFindings(&w), "");

  // A second reading replaces the first rather than adding to it.
  w.BtnI1->click();
  EXPECT_EQ(w.MemoInfo->toPlainText(), kEmulatorSummary);
}

TEST_F(ControllerInfoEndToEnd, TheMemoLinesUpInAFixedPitchFont) {
  startController({});
  auto& w = openWindow();
  w.BtnI1->click();
  // Line breaks have no width of their own to compare, so they are taken out before the characters
  // are measured.
  const QString shown = w.MemoInfo->toPlainText().remove(u'\n');
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(platform::DrawsEqualAdvances(w.MemoInfo->font(), shown))
      << QFontInfo(w.MemoInfo->font()).family().toStdString();
}

TEST_F(ControllerInfoEndToEnd, AControllerWithoutAHandlerVersionStillGetsTheFullSummary) {
  // Without this version the window shows a fixed text in its place and goes on, so the summary
  // and the green lamp are the same as for a full answer.
  startController({QStringLiteral("--no-handler-version")});
  auto& w = openWindow();
  w.BtnI1->click();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(w.StTxtVerLink->text(), QStringLiteral("Очень старая версия."));
  EXPECT_EQ(w.MemoInfo->toPlainText(), kEmulatorSummary);
  EXPECT_EQ(w.ImgLamp->accessibleDescription(), kGreen);
}

TEST_F(ControllerInfoEndToEnd, AHeaderOfThreePortionsTurnsTheLampGreenYellowGreenThenGreen) {
  // 62 variables make a header of 2488 bytes: portions of 1024, 1024 and 440,
  // each long enough at 115200 baud for the window to show its lamp.
  startController({QStringLiteral("--journal-file"), journalFile(62), QStringLiteral("--baud"), QStringLiteral("115200")});
  auto& w = openWindow();
  // Entry 7 is the portion size of 1024 bytes, which splits the header of 2488 into three.
  w.CBoxSize->setCurrentIndex(7);
  // Created before the click, so the grey at the start is caught as well.
  LampWatch watch(w.ImgLamp);
  w.BtnI1->click();
  // The three portions give green, yellow and green. The final green follows the third portion's
  // without a change, so the list has four entries and not five.
  EXPECT_EQ(watch.seen, (QStringList{kGrey, kGreen, kYellow, kGreen})) << "grey while the size and version are asked";
  EXPECT_EQ(w.ImgLamp->accessibleDescription(), kGreen) << "and green at the end";
  EXPECT_TRUE(w.MemoInfo->toPlainText().endsWith(QStringLiteral("   MAX. число переменных в записи     62")));
}

TEST_F(ControllerInfoEndToEnd, ADamagedHeaderShowsTheLibrarysTextAndNoSummary) {
  startController({QStringLiteral("--journal-file"), journalFile(3, true)});
  auto& w = openWindow();
  // An old version text shows whether a damaged header still changes the label.
  w.StTxtVersion->setText(QStringLiteral("прежняя версия"));
  w.BtnI1->click();
  EXPECT_TRUE(boxes_.shown.empty());
  // The library's text takes the place of the summary. The failure lies in the content and not in
  // the transfer, so no box appears and the lamp stays green.
  EXPECT_EQ(w.MemoInfo->toPlainText(), QStringLiteral("Заголовок журнала повреждён (не сходится контрольная сумма)"));
  EXPECT_EQ(w.StTxtVersion->text(), QStringLiteral("прежняя версия"));
  EXPECT_EQ(w.ImgLamp->accessibleDescription(), kGreen) << "the header itself was read whole";
}

TEST_F(ControllerInfoEndToEnd, ASilentControllerEndsRedWithTheTransportsMessages) {
  // The settings have to be in the program folder before the window opens the link.
  writeFile(programFolder() + QStringLiteral("/zrvCLNK.ini"), "[COM2]\r\nResponseTimeout=250\r\n");
  startController({QStringLiteral("--silent-object"), QStringLiteral("0x0B00")});
  auto& w = openWindow();
  // The text expectRedWithoutSummary looks for. The memo is cleared only once the size is known,
  // and here the very first request, the one for the size, fails.
  w.MemoInfo->setPlainText(QStringLiteral("прежние сведения"));
  w.BtnI1->click();  // the repeat question is answered No
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Question);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение размера заголовка журнала\""));
  EXPECT_TRUE(boxes_.shown[0].text.endsWith(QStringLiteral("\nПовторить операцию?")));
  expectRedWithoutSummary(w);
}

TEST_F(ControllerInfoEndToEnd, AShortPortionEndsRedWithoutAMessage) {
  // The answer arrives but is too short, so the transport has nothing to ask and no box appears,
  // unlike with a silent controller.
  startController({QStringLiteral("--short-answer-area"), QStringLiteral("0x0B00")});
  auto& w = openWindow();
  w.BtnI1->click();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(w.ImgLamp->accessibleDescription(), kRed);
  EXPECT_TRUE(w.MemoInfo->toPlainText().isEmpty()) << "cleared once the size was known, and no summary";
  EXPECT_TRUE(w.BtnI1->isEnabled());
}

TEST_F(ControllerInfoEndToEnd, ALineCutMidReadEndsRedWithTheTransportsMessage) {
  // Size and version requests, then portions of 16 bytes: the cut falls among them.
  startController({QStringLiteral("--cut-after-bytes"), QStringLiteral("200")});
  auto& w = openWindow();
  // Entry 0 is the portion size of 16 bytes. Small portions spread the header over many exchanges,
  // so the 200 bytes run out during the header and not before it.
  w.CBoxSize->setCurrentIndex(0);
  // The answer for whatever boxes the cut line brings up; their number is not fixed, so only the
  // first is checked below.
  boxes_.setFallback(BoxAnswer::No);
  w.BtnI1->click();
  ASSERT_FALSE(boxes_.shown.empty());
  // The caption names the reading of the header, which shows that the size request had already
  // succeeded.
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение заголовка журнала\""));
  EXPECT_EQ(w.ImgLamp->accessibleDescription(), kRed);
  // Unlike with the silent controller, the memo has been cleared by now, because the size was
  // received.
  EXPECT_TRUE(w.MemoInfo->toPlainText().isEmpty());
  EXPECT_EQ(w.state().link.Busy, 0);
}

}  // namespace
