// The clock tab and the power button through the real link library against
// ctlemu on a pseudo-terminal.
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <cstdlib>
#include <ostream>

#include "ctlaccess/services/clock.h"
#include "tests/e2e/ctlaccess_fixture.h"

namespace {

using TFrmMain = testsupport::WindowUnderTest;
using e2e::CtlaccessTest;
using platform::BoxAnswer;

// Runs a nested event loop instead of sleeping, so the window's own timers go on firing during the
// wait.
void waitMilliseconds(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// The generated journal's records run one minute apart from 01.01.2024 00:00.
constexpr int kEmulatorRecords = 1000;

class ClockEndToEnd : public CtlaccessTest {
 protected:
  // Hides the base class's openWindow to take emulator arguments. The controller starts first
  // because startController puts its line into ZRVCLNK_COM2, which has to be set before the link
  // is opened.
  TFrmMain& openWindow(const QStringList& arguments = {}) {
    startController(arguments);
    auto& w = window();
    w.SBtnComOpenClose->click();
    EXPECT_EQ(w.state().link.IsOpen, 1);
    return w;
  }
  // Year, month, day, hour, minute, second, millisecond.
  static void type(TFrmMain& w, const QStringList& texts) {
    // The order matches typed(), so a list read there can be compared with one written here. A
    // list shorter than seven leaves the later fields as they were, and six texts keep the
    // milliseconds; more than seven would run past the array.
    QLineEdit* const edits[] = {w.EdDYY, w.EdDMM, w.EdDDD, w.EdTHH, w.EdTMM, w.EdTSS, w.EdTMS};
    for (qsizetype i = 0; i < texts.size(); ++i) edits[i]->setText(texts[i]);
  }
  static QStringList typed(const TFrmMain& w) {
    return {w.EdDYY->text(), w.EdDMM->text(), w.EdDDD->text(), w.EdTHH->text(),
            w.EdTMM->text(), w.EdTSS->text(), w.EdTMS->text()};
  }
  // The date and time of the six fields.
  static QDateTime fieldsTime(const TFrmMain& w) {
    // The milliseconds field is left out, so the result is a whole second. A text that is not a
    // number counts as 0 here, which makes the date invalid when it is the day or the month.
    return QDateTime(QDate(w.EdDYY->text().toInt(), w.EdDMM->text().toInt(), w.EdDDD->text().toInt()),
                     QTime(w.EdTHH->text().toInt(), w.EdTMM->text().toInt(), w.EdTSS->text().toInt()));
  }
  // The controller's clock as StTxtGDTTM shows it, with its weekday number.
  static std::pair<QDateTime, int> shownClock(const TFrmMain& w) {
    // The groups are day, month, year, weekday number, weekday name, hour, minute and second. Date
    // parts may lack a leading zero, while time parts have exactly two digits.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d+)\.(\d+)\.(\d+) \((\d)-(\S+)\),  (\d\d):(\d\d):(\d\d)$)"));
    const auto match = pattern.match(w.StTxtGDTTM->text());
    EXPECT_TRUE(match.hasMatch()) << w.StTxtGDTTM->text().toStdString();
    // EXPECT_TRUE does not end the function, so a text of another form leaves here with an invalid
    // time and weekday 0 instead of reading empty groups.
    if (!match.hasMatch()) return {};
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    EXPECT_EQ(match.captured(5), ctlaccess::WeekdayName(static_cast<uint8_t>(number(4))));
    // The text has the day first and QDate takes the year first, hence groups 3, 2, 1.
    return {QDateTime(QDate(number(3), number(2), number(1)), QTime(number(6), number(7), number(8))), number(4)};
  }
  // Qt counts Monday as 1 to Sunday as 7. The remainder turns Sunday into 0 and leaves the others
  // alone, so a Thursday stays 4.
  static int sundayFirst(const QDate& date) { return date.dayOfWeek() % 7; }
};

TEST_F(ClockEndToEnd, StartFillsTheFieldsWithThePcTimeAndTheTimeButtonFollowsIt) {
  // The fields hold whole seconds, so they can lie up to a second before the moment they were
  // filled. A window started at 12:00:05.700 shows 12:00:05, which is still after the lower bound
  // of 12:00:04.700.
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
  auto& w = window();
  const QDateTime after = QDateTime::currentDateTime();
  const QDateTime fields = fieldsTime(w);
  EXPECT_TRUE(fields >= before && fields <= after) << w.EdTSS->text().toStdString();
  // Turning the text into a number and back drops leading zeros, so "07" would come back as "7"
  // and fail. The milliseconds are left out because they do start as "000".
  for (QLineEdit* edit : {w.EdDYY, w.EdDMM, w.EdDDD, w.EdTHH, w.EdTMM, w.EdTSS}) {
    EXPECT_EQ(edit->text(), QString::number(edit->text().toInt())) << "no leading zeros";
  }
  EXPECT_EQ(w.EdTMS->text(), QStringLiteral("000"));

  EXPECT_TRUE(w.Timer1->isActive());
  EXPECT_EQ(w.Timer1->interval(), 500);
  QStringList captions;
  for (int i = 0; i < 3; ++i) {
    // The first wait outlasts one 500 ms interval, so the timer has ticked at least once. The
    // later waits pass a full second each, which puts the first and last captions about 2.2 s
    // apart.
    waitMilliseconds(i == 0 ? 600 : 1100);
    // Set at the last tick, at most half a second ago.
    const QString caption = w.BtnTime->text();
    // The caption may still show the second before. At 10:00:05.200 a caption set at 10:00:04.900
    // is right, and going back 600 ms to 10:00:04.600 finds that second; the 600 ms are the 500 ms
    // interval and some slack.
    const QTime now = QTime::currentTime();
    EXPECT_TRUE(caption == ctlaccess::FormatTimeButton(now) ||
                caption == ctlaccess::FormatTimeButton(now.addMSecs(-600)))
        << caption.toStdString();
    captions.append(caption);
  }
  EXPECT_NE(captions.first(), captions.last()) << "the caption follows the PC's time";
}

TEST_F(ClockEndToEnd, SetsATypedDateAndReadsItBackWithTheControllersWeekday) {
  auto& w = openWindow();
  // Leading zeros are typed on purpose: the click rewrites the fields as the numbers sent, so "02"
  // is expected back as "2". The seventh field is not typed and keeps its "000".
  type(w, {"2024", "02", "29", "13", "45", "30"});
  w.BtnSDTTM->click();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(typed(w), (QStringList{"2024", "2", "29", "13", "45", "30", "000"}));
  w.BtnGDTTM->click();
  EXPECT_TRUE(boxes_.shown.empty());
  const auto [clock, weekday] = shownClock(w);
  EXPECT_EQ(weekday, 4) << "29.02.2024 is a Thursday";
  // The controller's clock runs on between the setting and the reading, so up to three seconds
  // more are accepted.
  EXPECT_GE(clock, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
  EXPECT_LE(clock, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 33)));
  // The last digit of the seconds is left open, because 30 to 33 all begin with 3.
  EXPECT_TRUE(w.StTxtGDTTM->text().startsWith(QStringLiteral("29.2.2024 (4-Четверг),  13:45:3")));
  EXPECT_EQ(w.state().link.Busy, 0);
}

TEST_F(ClockEndToEnd, ADateThatDoesNotExistGetsTheTransportsBoxAndTheFieldsStayAsSent) {
  auto& w = openWindow();
  // 2023 is not a leap year, so it has no 29 February. The other texts show how input is read: the
  // digits before "abc" count, an empty field gives 0, and -1 becomes 255, its value in an
  // unsigned byte.
  type(w, {"2023abc", "02", "29", "7", "", "-1"});
  boxes_.setFallback(BoxAnswer::Ok);
  w.BtnSDTTM->click();
  // An assertion that ends the test, since the lines below index the first box.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Установка даты и времени\""));
  EXPECT_TRUE(boxes_.shown[0].text.startsWith(QStringLiteral("COM2: [Ош=-24] \"")))
      << boxes_.shown[0].text.toStdString();
  EXPECT_EQ(typed(w), (QStringList{"2023", "2", "29", "7", "0", "255", "000"}));
  w.BtnGDTTM->click();
  // The emulator's clock still agrees with the PC's, whereas a date in February 2023 would be far
  // outside the three seconds.
  EXPECT_LE(std::abs(shownClock(w).first.secsTo(QDateTime::currentDateTime())), 3) << "the clock was not set";
}

TEST_F(ClockEndToEnd, BtnTimeSetsTheControllerToThePcTime) {
  auto& w = openWindow();
  // A date far from today is set first, so the later agreement with the PC's time can come only
  // from BtnTime. The assertion below makes sure that this date really reached the controller.
  type(w, {"2031", "7", "15", "3", "4", "5"});
  w.BtnSDTTM->click();
  w.BtnGDTTM->click();
  ASSERT_EQ(shownClock(w).first.date(), QDate(2031, 7, 15));

  w.BtnTime->click();
  // Taken after the click, so the time sent is slightly older; the tolerances of 2 and 3 seconds
  // cover this, the cut to whole seconds and the time the next reading takes.
  const QDateTime pcTime = QDateTime::currentDateTime();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_LE(std::abs(fieldsTime(w).secsTo(pcTime)), 2) << "the fields show the time sent";
  w.BtnGDTTM->click();
  const auto [clock, weekday] = shownClock(w);
  EXPECT_LE(std::abs(clock.secsTo(pcTime)), 3) << w.StTxtGDTTM->text().toStdString();
  EXPECT_EQ(weekday, sundayFirst(clock.date()));
}

TEST_F(ClockEndToEnd, MaxThenSearchFindsTheLastRecordWithItsTimeStamp) {
  auto& w = openWindow();
  type(w, {"2024", "1", "1", "0", "0", "0", "0"});
  // 65535 is the largest 16-bit year. It puts the key after all the records, so a search for the
  // record at or before it ends at the last one.
  w.BtnMaxYear->click();
  EXPECT_EQ(w.EdDYY->text(), QStringLiteral("65535"));
  w.BtnFind->click();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(w.StTxtIDRec->text(), QString::number(kEmulatorRecords));
  // Record 1000 lies 999 minutes after the first, and 999 minutes are 16 hours and 39 minutes.
  EXPECT_EQ(w.StTxtRFind->text(), QStringLiteral("01.01.65535,  00:00:00,000 ->[Ok]-> 01.01.2024,  16:39:00,000"));
  EXPECT_EQ(w.LblInfoData->text(), QString());
  EXPECT_EQ(w.EdTMS->text(), QStringLiteral("000"));
}

TEST_F(ClockEndToEnd, TheSearchFindsTheRecordAtOrBeforeTheKeyAndNothingBeforeTheFirst) {
  auto& w = openWindow();
  // The key is one millisecond before record 3 at 00:02:00, so record 2 at 00:01:00 is the answer
  // although record 3 is far nearer.
  type(w, {"2024", "1", "1", "0", "1", "59", "999"});
  w.BtnFind->click();
  EXPECT_EQ(w.StTxtIDRec->text(), QStringLiteral("2"));
  EXPECT_EQ(w.StTxtRFind->text(), QStringLiteral("01.01.2024,  00:01:59,999 ->[Ok]-> 01.01.2024,  00:01:00,000"));

  // 1500 is lowered to 999, which makes the key one millisecond older than the first record. No
  // record qualifies, and the number shown is 0.
  type(w, {"2023", "12", "31", "23", "59", "59", "1500"});
  w.BtnFind->click();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(w.EdTMS->text(), QStringLiteral("999"));
  EXPECT_EQ(w.StTxtIDRec->text(), QStringLiteral("0"));
  EXPECT_EQ(w.StTxtRFind->text(), QStringLiteral("31.12.2023,  23:59:59,999  ЗАПИСЬ НЕ НАЙДЕНА"));
}

TEST_F(ClockEndToEnd, ASearchOnASilentControllerEndsInTheErrorTextAfterTheTransportsQuestion) {
  // Written before the window exists, so the settings are in place when the link is opened.
  writeFile(programFolder() + QStringLiteral("/zrvCLNK.ini"), "[COM2]\r\nResponseTimeout=250\r\n");
  auto& w = openWindow({QStringLiteral("--silent-object"), QStringLiteral("0x0AFF")});
  type(w, {"2024", "1", "1", "0", "1", "0", "7"});
  QString searchAtQuestion;
  // The text is captured while the question is on screen, because the error text replaces it once
  // the search has ended.
  boxes_.onShow = [&](const testsupport::ShownBox&) { searchAtQuestion = w.StTxtRFind->text(); };
  w.BtnFind->click();  // the repeat question is answered No
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Question);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Поиск записи\""));
  EXPECT_EQ(searchAtQuestion, QStringLiteral("01.01.2024,  00:01:00,007  Поиск записи"));
  EXPECT_EQ(w.StTxtRFind->text(), QStringLiteral("01.01.2024,  00:01:00,007  ОШИБКА ПОИСКА"));
  EXPECT_EQ(w.StTxtIDRec->text(), QStringLiteral(" "));
  // A failed search must release the link too, or later operations would find it busy.
  EXPECT_EQ(w.state().link.Busy, 0);
}

// One set of readings as the emulator takes them, and the line expected for it in UTF-8.
struct PowerCase {
  const char* readings;  // --power
  const char* line;
};

// Lets GoogleTest name a failing case by its readings instead of dumping the bytes of two
// pointers.
std::ostream& operator<<(std::ostream& out, const PowerCase& c) { return out << c.readings; }

class PowerEndToEnd : public ClockEndToEnd, public ::testing::WithParamInterface<PowerCase> {};

// Values have two decimals and are padded to six characters: 50 becomes " 50.00" and nan gets
// three spaces. 1234.50 needs seven and is shown in full, not cut.
INSTANTIATE_TEST_SUITE_P(Readings, PowerEndToEnd,
                         ::testing::Values(PowerCase{"230.5,50,35.25", "Uпит=230.50,  Fпит= 50.00,  tв.к= 35.25"},
                                           PowerCase{"1234.5,nan,-5.5", "Uпит=1234.50,  Fпит=   nan,  tв.к= -5.50"}),
                         [](const auto& testInfo) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the readings with their dots and commas cannot serve.
                           return std::string(testInfo.index == 0 ? "Nominal" : "WideAndNotANumber");
                         });

TEST_P(PowerEndToEnd, TheLineShowsTheControllersReadings) {
  auto& w = openWindow({QStringLiteral("--power"), QString::fromLatin1(GetParam().readings)});
  // An old text in the label makes sure that the line compared below was written by this click.
  w.StTxtU->setText(QStringLiteral("earlier reading"));
  w.BtnU->click();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(w.StTxtU->text(), QString::fromUtf8(GetParam().line));
}

TEST_F(ClockEndToEnd, ClicksDuringAJournalDownloadSendNothingAndNormaliseNoField) {
  // The low speed keeps the download running past the 600 ms after which the clicks come.
  auto& w = openWindow({QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--log")});
  // Texts that normalising would change, such as "07" into "7" or 1500 into 999. Finding them as
  // typed after the clicks shows that the buttons gave up before touching the fields.
  const QStringList garbage = {"2001abc", "-1", "300", "", "x", "07", "1500"};
  type(w, garbage);
  w.StTxtGDTTM->setText(QStringLiteral("earlier clock"));
  w.StTxtU->setText(QStringLiteral("earlier reading"));
  w.StTxtRFind->setText(QStringLiteral("earlier search"));
  w.StTxtIDRec->setText(QStringLiteral("earlier record"));
  boxes_.setFallback(BoxAnswer::No);
  QStringList fieldsAfterClicks;
  QStringList fieldsAfterTime;
  bool busy = false;
  std::size_t boxesDuringClicks = 0;
  // The clicks are run by the event loop that the download keeps turning inside SBtnJurLink's
  // click. That is why the lambda may capture locals by reference: the test is still inside that
  // call when it runs.
  QTimer::singleShot(600, &w, [&] {
    busy = w.state().link.Busy != 0;
    const std::size_t boxesBefore = boxes_.shown.size();
    for (QPushButton* button : {w.BtnGDTTM, w.BtnSDTTM, w.BtnFind, w.BtnU}) button->click();
    fieldsAfterClicks = typed(w);
    // These two work without the link, so they do change fields during a download. BtnTime fills
    // in the PC's time and BtnMaxYear then overwrites the year, which is why 65535 is expected
    // there.
    w.BtnTime->click();
    w.BtnMaxYear->click();
    fieldsAfterTime = typed(w);
    boxesDuringClicks = boxes_.shown.size() - boxesBefore;
    // Ends the download, so that the click which started it can return.
    w.SBtnComStop->click();
  });
  w.SBtnJurLink->click();

  EXPECT_TRUE(busy) << "the clicks came while the download ran";
  EXPECT_EQ(boxesDuringClicks, 0u);
  EXPECT_EQ(fieldsAfterClicks, garbage);
  // Had the timer not fired, the list would be empty and the indexing below would go out of range.
  ASSERT_EQ(fieldsAfterTime.size(), 7);
  EXPECT_EQ(fieldsAfterTime[0], QStringLiteral("65535"));
  EXPECT_EQ(fieldsAfterTime[6], QStringLiteral("1500")) << "BtnTime fills the six fields only";
  EXPECT_EQ(fieldsAfterTime[1], QString::number(QDate::currentDate().month()));
  EXPECT_EQ(w.StTxtGDTTM->text(), QStringLiteral("earlier clock"));
  EXPECT_EQ(w.StTxtU->text(), QStringLiteral("earlier reading"));
  EXPECT_EQ(w.StTxtRFind->text(), QStringLiteral("earlier search"));
  EXPECT_EQ(w.StTxtIDRec->text(), QStringLiteral("earlier record"));
  const QString log = emulator_.errorLog();
  // The log must hold the download's own request; otherwise the absence of the others would prove
  // nothing.
  EXPECT_TRUE(log.contains(QStringLiteral("<- 21 03 00 0B"))) << "the download was on the line";
  // The starts of the requests the four buttons would send. Object numbers go low byte first:
  // 0x0AFF, the object silenced in the search test, appears as FF 0A.
  for (const char* request : {"<- 21 02 02 0C", "<- 21 04 02 0C", "<- 21 02 FF 0A", "<- 21 02 04 0C"}) {
    EXPECT_FALSE(log.contains(QString::fromLatin1(request))) << request;
  }
}

}  // namespace
