/*
 * Checks reading and setting the controller's clock, from the text helpers up to the frames sent
 * over a scripted link. The plain tests cover formatting, weekdays and the parsing of typed
 * fields. The fixture tests click the tab's buttons, then compare the recorded frames, the boxes,
 * the tab's texts and the link's Busy flag. The clock travels as eight bytes: second, minute,
 * hour, day, month, year with its low byte first, weekday. Busy is 1 during an exchange and 0
 * after it, also when it fails or throws; a click that finds it set sends nothing.
 */
#include "ctlaccess/services/clock.h"

#include <stdexcept>

#include "ctlaccess/services/object_read.h"
#include "ctlaccess/services/power.h"
#include "ctlaccess/services/record_search.h"
#include "ctlaccess/services/tests/services_fixture.h"

namespace {

using namespace ctlaccess;
using servicestest::Bytes;
using servicestest::hex;
using servicestest::ServicesTest;

// The weekday byte is printed as received, not worked out from the date: 1.1.2024 appears once
// with 0 and once with 7. Values out of range, such as hour 255, are printed as they are.
TEST(ControllerClockText, ShowsTheAnswerAsTheTabDoes) {
  const std::pair<const char*, const char*> cases[] = {
      {"07 05 09 13 0C D1 07 03", "19.12.2001 (3-Среда),  09:05:07"},
      {"3B 3B 17 1F 0C D1 07 06", "31.12.2001 (6-\u0043уббота),  23:59:59"},
      {"00 00 00 01 01 E8 07 00", "1.1.2024 (0-Воскресенье),  00:00:00"},
      {"00 00 00 01 01 E8 07 07", "1.1.2024 (7-\?\?\?),  00:00:00"},
      {"FF FF FF FF FF FF FF FF", "255.255.65535 (255-\?\?\?),  255:255:255"},
  };
  for (const auto& [answer, text] : cases) {
    const Bytes bytes = hex(answer);
    // The span has a fixed extent of 8, so each answer in the table must decode to at least eight
    // bytes.
    const auto value = ControllerDateTime::fromBytes(std::span<const uint8_t, 8>(bytes.data(), 8));
    EXPECT_EQ(FormatControllerClock(value), QString::fromUtf8(text)) << answer;
  }
}

// The first letter of Saturday looks Cyrillic but is U+0043, so retyping the name on a Russian
// keyboard would change the text without any visible sign. The six other names are compared whole,
// and the script check catches a Latin look-alike among the remaining letters.
TEST(ControllerClockText, SaturdayBeginsWithTheLatinC) {
  const QStringList names = {QStringLiteral("Воскресенье"), QStringLiteral("Понедельник"), QStringLiteral("Вторник"),
                             QStringLiteral("Среда"),       QStringLiteral("Четверг"),     QStringLiteral("Пятница")};
  for (qsizetype day = 0; day < names.size(); ++day) EXPECT_EQ(WeekdayNames[static_cast<std::size_t>(day)], names[day]);
  const QString saturday = WeekdayName(6);
  ASSERT_EQ(saturday.size(), 7);
  EXPECT_EQ(saturday[0].unicode(), 0x43) << "Latin capital C";
  EXPECT_EQ(saturday.mid(1), QStringLiteral("уббота"));
  for (QChar letter : saturday.mid(1)) EXPECT_TRUE(letter.script() == QChar::Script_Cyrillic);
  EXPECT_EQ(WeekdayName(7), QStringLiteral("???"));
}

TEST(ControllerClockText, TheTimeButtonHasLeadingZeros) {
  EXPECT_EQ(FormatTimeButton(QTime(9, 5, 7)), QStringLiteral("09:05:07"));
  // Milliseconds are dropped, not rounded: 999 of them do not turn 23:59:59 into the next second.
  EXPECT_EQ(FormatTimeButton(QTime(23, 59, 59, 999)), QStringLiteral("23:59:59"));
}

TEST(DateTimeFieldValue, FollowsTheAtolRulesAndIsCutToWidth) {
  struct Case {
    const char* text;
    uint8_t byte;
    uint16_t word;
  };
  // Parsing skips leading blanks, takes a sign and ASCII digits, and stops at the first other
  // character; no digits give 0. The result then keeps its low 8 or 16 bits: 70000 - 65536 = 4464
  // = 0x1170, whose low byte 0x70 is 112. Numbers too long for the parser stick at its limits, so
  // the positive one ends in all one bits and the negative one in all zero bits.
  const Case cases[] = {
      {"2001abc", 209, 2001}, {"-1", 255, 65535},  {"300", 44, 300},    {"70000", 112, 4464}, {"", 0, 0},
      {"abc", 0, 0},          {"  +12x", 12, 12},  {"12.7", 12, 12},    {"- 5", 0, 0},        {"65536", 0, 0},
      {"99999999999999999999", 255, 65535},        {"-99999999999999999999", 0, 0},          {"２", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ByteFieldValue(QString::fromUtf8(c.text)), c.byte) << c.text;
    EXPECT_EQ(WordFieldValue(QString::fromUtf8(c.text)), c.word) << c.text;
  }
}

TEST(WeekdayOf, GivesTheGregorianWeekdayOrNothingForADateThatDoesNotExist) {
  struct Case {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    std::optional<uint8_t> weekday;
  };
  // Weekdays count from 0 for Sunday. Year 0 is accepted, and leap years follow the Gregorian
  // rule: 2000 has a 29 February, 1900 has not, as it divides by 100 but not by 400.
  const Case cases[] = {
      {2001, 12, 19, 3}, {2024, 2, 29, 4},  {2000, 2, 29, 2},           {1970, 1, 1, 4},
      {0, 1, 1, 6},      {65535, 12, 31, 2}, {2023, 2, 29, std::nullopt}, {1900, 2, 29, std::nullopt},
      {2024, 4, 31, std::nullopt}, {2024, 0, 1, std::nullopt}, {2024, 13, 1, std::nullopt}, {2024, 1, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WeekdayOf(c.year, c.month, c.day), c.weekday) << c.day << "." << int{c.month} << "." << c.year;
  }
}

TEST(FillDateTimeFields, WritesThePcTimeWithoutLeadingZerosAndLeavesTheMilliseconds) {
  servicestest::TextTab tab;
  tab.fields[DateTimeField::Millisecond] = QStringLiteral("123");
  FillDateTimeFields(tab, QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
  EXPECT_EQ(tab.typed(), (std::vector<QString>{"2024", "3", "5", "9", "5", "7", "123"}));
}

class ClockTest : public ServicesTest {};

TEST_F(ClockTest, ReadSendsTheSixByteFrameAndShowsTheAnswer) {
  answerWith(hex("07 05 09 13 0C D1 07 03"));
  BtnGDTTMClick(state_, tab_);
  ASSERT_EQ(frames().size(), 1u);
  // Byte 1 tells a read (02) from a set (04); 02 0C names the clock in both, and 08 00 is the data
  // length, low byte first.
  EXPECT_EQ(hex(frames()[0]), "21 02 02 0C 08 00");
  EXPECT_EQ(tab_.controllerClock, QStringLiteral("19.12.2001 (3-Среда),  09:05:07"));
  EXPECT_EQ(state_.link.Busy, 0);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ClockTest, AFailedReadShowsTheTransportsBoxAndKeepsTheLastClock) {
  scripted::script().answers.push_back({-30, {}});
  BtnGDTTMClick(state_, tab_);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение системных даты и времени\""));
  EXPECT_EQ(tab_.controllerClock, QStringLiteral("earlier read"));
  EXPECT_EQ(state_.link.Busy, 0);
}

// An answer that carries less than the object, as its count says: a failure
// with its own box, never the rest of an earlier answer.
TEST_F(ClockTest, AShortAnswerIsAFailureWithItsOwnBox) {
  answerWith(hex("07 05 09 13 0C D1 07 03"));
  BtnGDTTMClick(state_, tab_);
  const QString firstRead = tab_.controllerClock;
  boxes_.shown.clear();
  // The count says 7 and seven bytes follow, so the frame is sound but lacks the weekday. The
  // first read ended in 03; were its bytes still used, the clock would look complete.
  scripted::script().answers.push_back({0, hex("21 02 02 0C 07 00 07 05 09 13 0C D1 07")});
  tab_.controllerClock = QStringLiteral("earlier read");
  BtnGDTTMClick(state_, tab_);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение системных даты и времени\""));
  EXPECT_EQ(boxes_.shown[0].text, ShortAnswerText(7, 8));
  EXPECT_EQ(tab_.controllerClock, QStringLiteral("earlier read"));
  // Shows that the first read did change the text, so finding "earlier read" above means the
  // second click left it alone.
  EXPECT_NE(firstRead, QStringLiteral("earlier read"));
}

// A frame too short for its count, or one whose count runs past its end, is
// damaged: tried again, and the sound answer that follows is shown.
TEST_F(ClockTest, ADamagedAnswerIsTriedAgainNeverShown) {
  answerWith(hex("07 05 09 13 0C D1 07 03"));
  // The first frame ends before its count; the second promises 8 bytes and carries 3. A pushed
  // answer is used up first, then the standing one from answerWith replies, which makes two frames
  // for one click.
  for (const char* damaged : {"21 02", "21 02 02 0C 08 00 07 05 09"}) {
    scripted::script().frames.clear();
    scripted::script().answers.push_back({0, hex(damaged)});
    // Emptied on each pass, so the text compared below can only come from this click.
    tab_.controllerClock.clear();
    BtnGDTTMClick(state_, tab_);
    EXPECT_TRUE(boxes_.shown.empty()) << damaged;
    EXPECT_EQ(scripted::script().frames.size(), 2u) << damaged;
    EXPECT_EQ(tab_.controllerClock, QStringLiteral("19.12.2001 (3-Среда),  09:05:07")) << damaged;
  }
}

TEST_F(ClockTest, SetSendsTheFieldsWithTheWeekdayOfTheDate) {
  scripted::script().answers.push_back({0, hex("21 04 02 0C 08 00")});
  tab_.type({"2001", "12", "19", "9", "5", "7"});
  SetControllerClock(state_, tab_);
  ASSERT_EQ(frames().size(), 1u);
  EXPECT_EQ(hex(frames()[0]), "21 04 02 0C 08 00 07 05 09 13 0C D1 07 03");
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(state_.link.Busy, 0);
}

// Whatever is typed is sent after the cut to width and shown back as sent.
TEST_F(ClockTest, SetNormalisesEveryFieldAndSendsWhatItShows) {
  struct Case {
    std::vector<QString> typed;
    std::vector<QString> shown;
    const char* data;
  };
  // In the first row 300 is cut to 44 = 0x2C and -1 to 255 = 0xFF. As month 255 does not exist,
  // the weekday goes out as FF, and so it does for month 0 or day 0. Hours and minutes are only
  // cut to a byte, not checked: 25 and 61 are sent as 19 and 3D.
  const Case cases[] = {
      {{"2001abc", "-1", "300", "", "x", " 59"}, {"2001", "255", "44", "0", "0", "59"}, "3B 00 00 2C FF D1 07 FF"},
      {{"70000", "2", "29", "25", "61", "-0"}, {"4464", "2", "29", "25", "61", "0"}, "00 3D 19 1D 02 70 11 05"},
      {{"2024", "2", "29", "13", "45", "30"}, {"2024", "2", "29", "13", "45", "30"}, "1E 2D 0D 1D 02 E8 07 04"},
      {{"", "", "", "", "", ""}, {"0", "0", "0", "0", "0", "0"}, "00 00 00 00 00 00 00 FF"},
      {{"99999999999999999999", "+13", "0", "23", "59", "60"},
       {"65535", "13", "0", "23", "59", "60"},
       "3C 3B 17 00 0D FF FF FF"},
  };
  for (const Case& c : cases) {
    scripted::script() = {};
    scripted::script().answers.push_back({0, hex("21 04 02 0C 08 00")});
    tab_.type(c.typed);
    SetControllerClock(state_, tab_);
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_EQ(hex(frames()[0]), std::string("21 04 02 0C 08 00 ") + c.data) << c.typed[0].toStdString();
    std::vector<QString> expected = c.shown;
    expected.push_back(QStringLiteral("000"));
    EXPECT_EQ(tab_.typed(), expected) << "EdTMS is not the clock's";
  }
}

// The fields are rewritten before the result is known: "02" already reads "2" although the
// controller refused the date.
TEST_F(ClockTest, ARefusedDateGetsTheTransportsBoxAndKeepsTheFieldsAsSent) {
  scripted::script().answers.push_back({-20, {}});
  tab_.type({"2023", "02", "29", "07", "00", "00"});
  SetControllerClock(state_, tab_);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Установка даты и времени\""));
  EXPECT_EQ(tab_.typed(), (std::vector<QString>{"2023", "2", "29", "7", "0", "0", "000"}));
  EXPECT_EQ(state_.link.Busy, 0);
}

TEST_F(ClockTest, BtnTimeSetsThePcTime) {
  scripted::script().answers.push_back({0, hex("21 04 02 0C 08 00")});
  BtnTimeClick(state_, tab_, QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
  ASSERT_EQ(frames().size(), 1u);
  // 5 March 2024 is a Tuesday, hence the last byte 02; E8 07 is 0x07E8 = 2024.
  EXPECT_EQ(hex(frames()[0]), "21 04 02 0C 08 00 07 05 09 05 03 E8 07 02");
  EXPECT_EQ(tab_.typed(), (std::vector<QString>{"2024", "3", "5", "9", "5", "7", "000"}));
}

// Every operation that talks to the controller, as a click while another
// exchange runs meets it.
class WhileBusy : public ClockTest {
 protected:
  void expectNothingDone() {
    EXPECT_TRUE(frames().empty());
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_EQ(state_.link.Busy, 1) << "Busy stays the running exchange's";
    EXPECT_EQ(tab_.controllerClock, QStringLiteral("earlier read"));
    EXPECT_EQ(tab_.foundRecord, QStringLiteral("earlier record"));
    EXPECT_EQ(tab_.search, QStringLiteral("earlier search"));
    EXPECT_EQ(tab_.searchInfo, QStringLiteral("earlier info"));
  }
  // Normalising would change each of the first six texts, "07" to "7" for instance, so finding
  // them unchanged proves that the fields were not touched.
  const std::vector<QString> typed_ = {"2001abc", "-1", "300", "", "x", "07", "1500"};
};

TEST_F(WhileBusy, NoOperationSendsOrNormalisesAnything) {
  // With an answer standing ready, an operation that slipped past the Busy test would complete and
  // show up in the checks.
  answerWith(hex("00 00 00 00 00 00 00 00 00 00 00 00"));
  state_.link.Busy = 1;
  tab_.type(typed_);
  BtnGDTTMClick(state_, tab_);
  SetControllerClock(state_, tab_);
  BtnFindClick(state_, tab_);
  QString power = QStringLiteral("earlier power");
  BtnUClick(state_, [&power](const QString& text) { power = text; });
  expectNothingDone();
  EXPECT_EQ(tab_.typed(), typed_);
  EXPECT_EQ(power, QStringLiteral("earlier power"));
}

// The fields are filled before the Busy test stops the sending. The year button needs no link at
// all, and its 65535 replaces the 2024 just filled in.
TEST_F(WhileBusy, BtnTimeFillsTheFieldsButSendsNothingAndMaxStillWorks) {
  state_.link.Busy = 1;
  tab_.type(typed_);
  BtnTimeClick(state_, tab_, QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
  BtnMaxYearClick(tab_);
  expectNothingDone();
  EXPECT_EQ(tab_.typed(), (std::vector<QString>{"65535", "3", "5", "9", "5", "7", "1500"}));
}

// A Busy flag left set by an exception would block every later click. The second call depends on
// this too: with Busy still 1 it would return without sending, and so without throwing.
TEST_F(ClockTest, BusyIsClearedWhenAnExchangeThrows) {
  scripted::script().controller = [](const Bytes&) -> scripted::Answer { throw std::runtime_error("link gone"); };
  EXPECT_THROW(BtnGDTTMClick(state_, tab_), std::runtime_error);
  EXPECT_EQ(state_.link.Busy, 0);
  EXPECT_THROW(SetControllerClock(state_, tab_), std::runtime_error);
  EXPECT_EQ(state_.link.Busy, 0);
}

TEST_F(ClockTest, BusyIsHeldWhileTheRequestRuns) {
  int32_t busyDuringRequest = 0;
  // The scripted controller runs inside the exchange, the one place where the flag can be seen
  // while it is held.
  scripted::script().controller = [&](const Bytes& frame) {
    busyDuringRequest = state_.link.Busy;
    return objectAnswer(frame, hex("07 05 09 13 0C D1 07 03"));
  };
  BtnGDTTMClick(state_, tab_);
  EXPECT_EQ(busyDuringRequest, 1);
  EXPECT_EQ(state_.link.Busy, 0);
}

}  // namespace
