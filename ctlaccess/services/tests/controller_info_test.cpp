/*
 * Checks the information button, which reads the handler version and the journal header and shows
 * a summary of the header. A click asks for the header's size, makes room for it, asks for the
 * version, then fetches the header in portions and hands it to the journal library. Each test
 * arranges a simulated controller, calls read() and compares what a recording view collected with
 * the frames sent. The lamp ends green when the header arrived whole and red when it did not, and
 * the read button is enabled again either way. The remaining tests cover the text helpers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <sys/resource.h>

#include "ctlaccess/services/controller_info.h"
#include "ctlaccess/services/tests/service_fixture.h"
#include "zarven/journal_generator.h"

namespace {

using namespace ctlaccess;
using platform::BoxAnswer;
using platform::BoxType;
using servicetest::Bytes;

// Everything the information button shows, in the order it was shown.
class RecordingInfoView final : public ControllerInfoView {
 public:
  // Only the button's state and the clearing of the memo go into events, so their order can be
  // compared; lamps and lines are kept in lists of their own.
  void setReadEnabled(bool enabled) override {
    readEnabled = enabled;
    events.push_back(enabled ? "enabled" : "disabled");
  }
  void ShowLamp(Lamp lamp) override { lamps.push_back(lamp); }
  void clearInfo() override {
    memo.clear();
    events.push_back("cleared");
  }
  void addInfoLine(const QString& line) override { memo.push_back(line); }
  void setHandlerVersion(const QString& text) override { handlerVersion = text; }
  void setControllerVersion(const QString& text) override { controllerVersion = text; }

  bool readEnabled = true;
  std::vector<std::string> events;
  std::vector<Lamp> lamps;
  QStringList memo;
  QString handlerVersion;
  QString controllerVersion;
};

// The last two dates carry months 13 and 0 on purpose: no month name exists for them, so the
// summary must fall back to figures.
zarven::JournalDescription boilerHouse() {
  zarven::JournalDescription d;
  d.controllerName = "Котельная №3";
  d.versionText = "ЗРВ-4.2 от 12.03.2005";
  d.firstPowerOn = {2001, 12, 19, 10, 0, 0};
  d.lastPowerOn = {2005, 3, 7, 8, 15, 42};
  d.settingsSaved = {2004, 13, 5, 23, 59, 58};
  d.parametersRequested = {2005, 0, 31, 1, 2, 3};
  d.variables = {{1, zarven::VariableType::Int16, "Давление"}, {7, zarven::VariableType::Float32, "T воды"}};
  return d;
}

const QStringList kBoilerHouseSummary = {
    QStringLiteral("К О Н Т Р О Л Л Е Р:  Котельная №3"),
    QStringLiteral("   Первое включение    19-Дек-2001, 10:00:00"),
    QStringLiteral("   Последнее включение 07-Мар-2005, 08:15:42"),
    QStringLiteral("   Сохранение настроек   05.13.2004, 23:59:58"),
    QStringLiteral("   Запрос параметров     31.00.2005, 01:02:03"),
    QString(),
    QStringLiteral("Ж У Р Н А Л"),
    QString(),
    QStringLiteral("   Число записей                     300"),
    QStringLiteral("   Размер записи                      15"),
    QStringLiteral("   MAX. число переменных в записи      2"),
};

class ControllerInfoTest : public servicetest::ServiceTest {
 protected:
  ControllerInfoTest() {
    // Four version numbers, then the year low byte first (0x07D5 = 2005), month 3 and day 7.
    controller_.objects[ObjHandlerVersion] = {1, 2, 3, 4, 0xD5, 0x07, 3, 7};
    // Only the header of the generated journal is served. Its 300 records and two variables come
    // back as figures in the summary.
    controller_.areas[AreaJournalHeader] = zarven::buildJournal(boilerHouse(), zarven::RecordRun{300, {2005, 3, 7, 10, 20, 30, 0}, 1000, {}}).header;
  }
  void read() { BtnI1Click(state_, view_); }
  // The assertion comes first because back() on an empty list is undefined. Being in a helper, it
  // ends only the helper, not the calling test.
  void expectEndedRed() {
    ASSERT_FALSE(view_.lamps.empty());
    EXPECT_EQ(view_.lamps.back(), Lamp::Red);
    EXPECT_TRUE(view_.readEnabled);
    EXPECT_EQ(state_.link.Busy, 0);
  }

  RecordingInfoView view_;
};

TEST_F(ControllerInfoTest, ShowsTheHandlerVersionTheControllerVersionAndTheHeaderSummary) {
  read();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(view_.handlerVersion, QStringLiteral("Обработчик запросов по связи: Версия 1-2-3-4 от 7.3.2005"));
  EXPECT_EQ(view_.controllerVersion, QStringLiteral("ЗРВ-4.2 от 12.03.2005"));
  EXPECT_EQ(view_.memo, kBoilerHouseSummary);
  // Grey marks the start, the first green the single portion, and the last green the successful
  // end.
  EXPECT_EQ(view_.lamps, (std::vector<Lamp>{Lamp::Grey, Lamp::Green, Lamp::Green}));
  EXPECT_EQ(view_.events, (std::vector<std::string>{"disabled", "cleared", "enabled"}));
  EXPECT_EQ(state_.link.Busy, 0);

  const auto& frames = scripted::script().frames;
  // The size must come first, as it decides the room and the portions. In a portion request the
  // length takes two bytes and the offset four, both low byte first: 48 01 is 0x0148 = 328.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], (Bytes{0x21, 1, 0x00, 0x0B}));
  EXPECT_EQ(frames[1], (Bytes{0x21, 2, 0x03, 0x0B, 8, 0}));
  EXPECT_EQ(frames[2], (Bytes{0x21, 3, 0x00, 0x0B, 0x48, 0x01, 0, 0, 0, 0})) << "the whole header of 328 bytes";
}

TEST_F(ControllerInfoTest, TheSummaryLinesKeepTheirColumns) {
  read();
  ASSERT_EQ(view_.memo.size(), 11);
  // Time stamps from column 24, figures six wide from column 35, after three blanks.
  const QStringList stamps = {QStringLiteral("19-Дек-2001, 10:00:00"), QStringLiteral("07-Мар-2005, 08:15:42"),
                              QStringLiteral("  05.13.2004, 23:59:58"), QStringLiteral("  31.00.2005, 01:02:03")};
  for (int i = 0; i < 4; ++i) {
    const QString& line = view_.memo[1 + i];
    EXPECT_TRUE(line.startsWith(QStringLiteral("   ")) && line[3] != u' ') << i;
    EXPECT_EQ(line.mid(23), stamps[i]) << i;
  }
  const QStringList figures = {QStringLiteral("   300"), QStringLiteral("    15"), QStringLiteral("     2")};
  for (int i = 0; i < 3; ++i) {
    const QString& line = view_.memo[8 + i];
    EXPECT_TRUE(line.startsWith(QStringLiteral("   ")) && line[3] != u' ') << i;
    EXPECT_EQ(line.mid(34), figures[i]) << i;
  }
}

TEST_F(ControllerInfoTest, AHeaderLongerThanAPortionIsReadInPortionsWithTheLampAlternating) {
  // These bytes are no valid header, which does not matter here: only the way they are transferred
  // is looked at. With 1024 bytes a portion, 2500 gives 1024, 1024 and 452.
  controller_.areas[AreaJournalHeader] = servicetest::bytesOf(2500, 9);
  read();
  // Between the grey start and the final green, the portions show green, yellow, green.
  EXPECT_EQ(view_.lamps, (std::vector<Lamp>{Lamp::Grey, Lamp::Green, Lamp::Yellow, Lamp::Green, Lamp::Green}));
  const std::vector<Bytes> portions = framesOf(wire::FunctionCode::AreaPortion);
  ASSERT_EQ(portions.size(), 3u);
  EXPECT_EQ(portions[0], (Bytes{0x21, 3, 0x00, 0x0B, 0x00, 0x04, 0x00, 0x00, 0, 0}));
  EXPECT_EQ(portions[1], (Bytes{0x21, 3, 0x00, 0x0B, 0x00, 0x04, 0x00, 0x04, 0, 0}));
  // C4 01 is 0x01C4 = 452 bytes, at offset 0x0800 = 2048.
  EXPECT_EQ(portions[2], (Bytes{0x21, 3, 0x00, 0x0B, 0xC4, 0x01, 0x00, 0x08, 0, 0}));
  EXPECT_EQ(pending_.count, 3) << "pending messages run before each portion";
}

TEST_F(ControllerInfoTest, AHeaderReadInSmallPortionsGivesTheSameSummary) {
  state_.linkSettings.PortionSize = 16;
  read();
  // 328 bytes in portions of 16 make 20 full ones and a last one of 8, which the reader has to put
  // together in the right places.
  EXPECT_EQ(framesOf(wire::FunctionCode::AreaPortion).size(), 21u);
  EXPECT_EQ(view_.memo, kBoilerHouseSummary);
  EXPECT_EQ(view_.lamps.back(), Lamp::Green);
}

// A controller whose handler version cannot be had: no box, the old-version
// text, and the header is still read.
struct VersionCase {
  const char* name;
  std::function<void(servicetest::AreaController&)> arrange;
};

class UnknownHandlerVersion : public ControllerInfoTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UnknownHandlerVersion, ShowsAVeryOldVersionAndStillTheFullSummary) {
  // Runs after the fixture's constructor, so each case takes away or alters part of a controller
  // that is otherwise complete.
  GetParam().arrange(controller_);
  read();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(view_.handlerVersion, QStringLiteral("Очень старая версия."));
  EXPECT_EQ(view_.memo, kBoilerHouseSummary);
  EXPECT_EQ(view_.lamps.back(), Lamp::Green);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnknownHandlerVersion,
    ::testing::Values(VersionCase{"UnknownObject", [](auto& c) { c.objects.erase(ObjHandlerVersion); }},
                      VersionCase{"WorthRetryingError", [](auto& c) {
                                    c.objects.erase(ObjHandlerVersion);
                                    // Replaces the result given for an unknown object, so the
                                    // request fails with another code than in the case above.
                                    c.unknownResult = -1;
                                  }},
                      VersionCase{"ShortAnswer", [](auto& c) { c.objects[ObjHandlerVersion] = {1, 2, 3, 4, 0xD5, 0x07, 3}; }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ControllerInfoTest, AHeaderTheLibraryRefusesShowsItsTextInPlaceOfTheSummary) {
  view_.controllerVersion = QStringLiteral("прежний контроллер");
  // Flipping the last byte leaves the length right, so the transfer succeeds and only the
  // library's check fails.
  controller_.areas[AreaJournalHeader].back() ^= 0xFF;  // the header's checksum
  read();
  EXPECT_EQ(view_.memo, QStringList{QStringLiteral("Заголовок журнала повреждён (не сходится контрольная сумма)")});
  EXPECT_EQ(view_.controllerVersion, QStringLiteral("прежний контроллер")) << "the version text is the summary's";
  EXPECT_EQ(view_.lamps.back(), Lamp::Green) << "the header was read whole";
  EXPECT_TRUE(boxes_.shown.empty());
}

// A size of 0 is no transport failure: no portion is requested, the lamp goes from grey straight
// to the final green, and the library words the message.
TEST_F(ControllerInfoTest, AnEmptyHeaderIsLeftToTheLibrary) {
  controller_.areas[AreaJournalHeader].clear();
  read();
  EXPECT_TRUE(framesOf(wire::FunctionCode::AreaPortion).empty());
  EXPECT_EQ(view_.memo, QStringList{QStringLiteral("Заголовка журнала нет (0 байт)")});
  EXPECT_EQ(view_.lamps, (std::vector<Lamp>{Lamp::Grey, Lamp::Green}));
}

// The memo is cleared only after the size is known, so a failure at this first step leaves the
// earlier text standing. The single frame shows that the version was not asked for either.
TEST_F(ControllerInfoTest, AFailedSizeRequestEndsRedWithTheTransportsMessageAndTheMemoUntouched) {
  view_.memo = {QStringLiteral("прежние сведения")};
  scripted::script().answers.push_back({-30, {}});
  read();
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение размера заголовка журнала\""));
  EXPECT_EQ(view_.memo, QStringList{QStringLiteral("прежние сведения")});
  EXPECT_EQ(view_.lamps, (std::vector<Lamp>{Lamp::Grey, Lamp::Red}));
  EXPECT_EQ(scripted::script().frames.size(), 1u);
  expectEndedRed();
}

// Ways the header fails to arrive whole: no summary, a red lamp.
struct HeaderFailure {
  const char* name;
  std::function<void(servicetest::AreaController&, testsupport::CountingPendingMessages&, LinkContext&)> arrange;
  // How many boxes the failure may show: 1 where the transport reports it, 0 where the reading
  // ends silently.
  std::size_t boxes;
};

class HeaderNotRead : public ControllerInfoTest, public ::testing::WithParamInterface<HeaderFailure> {};

TEST_P(HeaderNotRead, EndsRedWithoutASummary) {
  // 328 bytes now take six portions, five of 64 and one of 8, so a failure can fall in the middle
  // of the reading.
  state_.linkSettings.PortionSize = 64;
  GetParam().arrange(controller_, pending_, state_.link);
  read();
  EXPECT_EQ(boxes_.shown.size(), GetParam().boxes);
  EXPECT_TRUE(view_.memo.isEmpty()) << view_.memo.join(u'\n').toStdString();
  // The version is requested before the portions, so it is shown even though the header never
  // arrives.
  EXPECT_EQ(view_.handlerVersion, QStringLiteral("Обработчик запросов по связи: Версия 1-2-3-4 от 7.3.2005"));
  expectEndedRed();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, HeaderNotRead,
    ::testing::Values(
        HeaderFailure{"AShortPortionWithoutAMessage", [](auto& controller, auto&, auto&) { controller.shortPortion = 2; }, 0},
        HeaderFailure{"AFailedPortionWithTheTransportsMessage",
                      [](auto& controller, auto&, auto&) { controller.reportedSizes[AreaJournalHeader] = 400; }, 1},
        HeaderFailure{"StopBetweenPortions",
                      [](auto&, auto& pending, LinkContext& link) {
                        // Pending messages run before each portion, which is where a stop can
                        // reach the reader. Clearing Busy is the stop signal, and the reader gives
                        // up without a box.
                        pending.onRun = [&link](int run) {
                          if (run == 2) link.Busy = 0;
                        };
                      },
                      0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// No header a journal can declare is larger: a larger size is a damaged
// answer, reported as the transport reports one, and nothing is allocated.
TEST_F(ControllerInfoTest, AHeaderSizePastTheLargestAJournalCanDeclareIsADamagedAnswer) {
  // The first size is one past the limit, the second the largest a 32-bit size can hold. Both must
  // be turned down before any room is requested.
  for (const uint32_t size : {kLargestJournalHeader + 1, uint32_t{0xFFFFFFFF}}) {
    boxes_.shown.clear();
    scripted::script().frames.clear();
    controller_.reportedSizes[AreaJournalHeader] = size;
    read();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение размера заголовка журнала\""));
    EXPECT_TRUE(boxes_.shown[0].text.startsWith(QStringLiteral("COM2: [Ош=-18] \"")));
    EXPECT_EQ(framesOf(wire::FunctionCode::AreaPortion).size(), 0u);
    EXPECT_TRUE(view_.memo.isEmpty());
    expectEndedRed();
  }
}

// The sanitizer's allocator ends the process where the system refuses memory.
#if !defined(__SANITIZE_ADDRESS__)
// The address space this process has mapped, from /proc/self/status.
rlim_t mappedBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // The line gives kibibytes after its seven-character label: "VmSize: 2048 kB" leaves 2048,
    // times 1024 = 2097152 bytes.
    if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').front().toULongLong() * 1024;
  }
  return 0;
}

TEST_F(ControllerInfoTest, RoomThatCannotBeHadIsReportedAndNothingElseChanges) {
  view_.memo = {QStringLiteral("прежние сведения")};
  view_.handlerVersion = QStringLiteral("прежняя версия");
  // Exactly the limit, so the size check lets it through and the reader goes on to ask for the
  // room.
  controller_.reportedSizes[AreaJournalHeader] = kLargestJournalHeader;
  // Once the size is asked, right before the room is, the process may map
  // only 256 KiB more than it has: room for the largest header cannot be had.
  rlimit before{};
  ::getrlimit(RLIMIT_AS, &before);
  rlimit tight = before;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
  // again afterwards.
  tight.rlim_cur = mappedBytes() + (rlim_t{1} << 18);
  // The limit is set inside the size request because the steps before it need memory too; the
  // request is then answered by the usual controller.
  scripted::script().controller = [this, &tight](const Bytes& frame) {
    ::setrlimit(RLIMIT_AS, &tight);
    return controller_(frame);
  };
  read();
  ::setrlimit(RLIMIT_AS, &before);

  // The old limit is back before the first check, as the checks and their messages need memory
  // themselves.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("Не могу выделить память\nпод заголовок журнала"));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess"));
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  // Just the size request went out: room is sought before the version is asked for, which is why
  // the version text and the memo keep their old values.
  EXPECT_EQ(scripted::script().frames.size(), 1u);
  EXPECT_EQ(view_.memo, QStringList{QStringLiteral("прежние сведения")});
  EXPECT_EQ(view_.handlerVersion, QStringLiteral("прежняя версия"));
  EXPECT_EQ(view_.lamps, (std::vector<Lamp>{Lamp::Grey, Lamp::Red}));
  expectEndedRed();
}
#endif

// The click returns before its first visible step: no grey lamp, no disabled button, and Busy
// stays set for the exchange that owns it.
TEST_F(ControllerInfoTest, ABusyLinkStartsNothing) {
  state_.link.Busy = 1;
  read();
  EXPECT_TRUE(scripted::script().frames.empty());
  EXPECT_TRUE(view_.lamps.empty());
  EXPECT_TRUE(view_.events.empty());
  EXPECT_EQ(state_.link.Busy, 1);
}

struct DateTimeCase {
  HeaderDateTime dateTime;
  const char16_t* text;
};

TEST(FormatHeaderDateTime, NamesMonthsOneToTwelveAndShowsOthersAsNumbersAfterTwoBlanks) {
  // Day, month figures and time are padded to two digits and the year to four, so year 7 becomes
  // 0007. Longer values are not cut, and day 99 or hour 99 passes unchecked.
  const DateTimeCase cases[] = {
      {{2004, 3, 5, 10, 20, 30}, u"05-Мар-2004, 10:20:30"},
      {{2004, 0, 5, 10, 20, 30}, u"  05.00.2004, 10:20:30"},
      {{2004, 13, 5, 10, 20, 30}, u"  05.13.2004, 10:20:30"},
      {{1999, 12, 31, 23, 59, 59}, u"31-Дек-1999, 23:59:59"},
      {{2024, 1, 1, 0, 0, 0}, u"01-Янв-2024, 00:00:00"},
      {{7, 255, 0, 0, 0, 0}, u"  00.255.0007, 00:00:00"},
      {{65535, 6, 99, 99, 99, 99}, u"99-Июн-65535, 99:99:99"},
  };
  for (const DateTimeCase& c : cases) {
    // The old text shows that the result replaces the buffer's content and is not added to it.
    QString buffer = QStringLiteral("прежний текст");
    EXPECT_EQ(FormatHeaderDateTime(&c.dateTime, &buffer), &buffer);
    EXPECT_EQ(buffer, QString::fromUtf16(c.text));
  }
}

// The buffer decides the return value: with one, its own address comes back even for a null date,
// and without one the result is null.
TEST(FormatHeaderDateTime, ANullDateGivesAnEmptyTextAndANullBufferNull) {
  QString buffer = QStringLiteral("прежний текст");
  EXPECT_EQ(FormatHeaderDateTime(nullptr, &buffer), &buffer);
  EXPECT_TRUE(buffer.isEmpty());
  const HeaderDateTime date{2004, 3, 5, 10, 20, 30};
  EXPECT_EQ(FormatHeaderDateTime(&date, nullptr), nullptr);
}

TEST(MonthNames, AreTheTwelveShortNamesInOrder) {
  QStringList names;
  for (QStringView name : MonthNames) names.push_back(name.toString());
  EXPECT_EQ(names.join(u' '), QStringLiteral("Янв Фев Мар Апр Май Июн Июл Авг Сен Окт Ноя Дек"));
}

// The structure holds year, month, day, while the text turns them round. Nothing is padded or
// checked, so month 0 appears as 0.
TEST(HandlerVersionText, GivesTheFourNumbersThenDayMonthYear) {
  EXPECT_EQ(HandlerVersionText(HandlerVersion{{2, 1, 0, 7}, 2024, 3, 15}),
            QStringLiteral("Обработчик запросов по связи: Версия 2-1-0-7 от 15.3.2024"));
  EXPECT_EQ(HandlerVersionText(HandlerVersion{{255, 0, 255, 0}, 65535, 0, 255}),
            QStringLiteral("Обработчик запросов по связи: Версия 255-0-255-0 от 255.0.65535"));
}

// A name of 76 characters or a version of 64 fills its field and leaves no terminating zero.
// Reading up to a zero would run on into whatever follows the field.
TEST(HeaderSummaryLines, TextsFillingTheirWholeFieldStopAtTheFieldsEnd) {
  JournalHeaderInfo info{};
  std::fill(std::begin(info.ControllerName), std::end(info.ControllerName), 'N');
  std::fill(std::begin(info.VersionText), std::end(info.VersionText), '\xC0');  // "А" in Windows-1251
  EXPECT_EQ(HeaderSummaryLines(info).front(), QStringLiteral("К О Н Т Р О Л Л Е Р:  ") + QString(76, u'N'));
  EXPECT_EQ(HeaderVersionText(info), QString(64, u'А'));
}

}  // namespace
