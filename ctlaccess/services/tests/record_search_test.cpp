/*
 * Follows a record search from the typed date and time to the found record's number. The plain
 * tests pin the key's 11 bytes, its text and the millisecond rule. The fixture tests then run
 * BtnFindClick on a TextTab: the fields become a key, the key goes out in one frame, and the
 * answer, itself a key, decides between found, not found and failed. Texts captured inside the
 * controller or box callbacks show what the tab said at that moment, before later steps overwrote
 * it.
 */
#include "ctlaccess/services/record_search.h"

#include "ctlaccess/services/object_read.h"
#include "ctlaccess/services/tests/services_fixture.h"

namespace {

using namespace ctlaccess;
using servicestest::Bytes;
using servicestest::hex;
using servicestest::ServicesTest;

RecordSearchKey key(uint16_t record, uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                    uint8_t second, uint16_t millisecond) {
  RecordSearchKey k;
  k.record = record;
  k.year = year;
  k.month = month;
  k.day = day;
  k.hour = hour;
  k.minute = minute;
  k.second = second;
  k.millisecond = millisecond;
  return k;
}

TEST(RecordSearchKeyBytes, YearFirstMillisecondsLastLittleEndian) {
  const RecordSearchKey k = key(0x0102, 2001, 12, 19, 10, 20, 30, 999);
  const auto bytes = k.toBytes();
  // Two bytes of record number, two of year, five single bytes from month to second, two of
  // milliseconds: 2001 is 0x07D1 and goes out as D1 07, 999 is 0x03E7 and goes out as E7 03.
  EXPECT_EQ(hex(Bytes(bytes.begin(), bytes.end())), "02 01 D1 07 0C 13 0A 14 1E E7 03");
  const RecordSearchKey back = RecordSearchKey::fromBytes(bytes);
  EXPECT_EQ(FormatSearchKey(back), FormatSearchKey(k));
  // The formatted key leaves the record number out, so the text comparison above would not notice
  // a wrong one.
  EXPECT_EQ(back.record, 0x0102);
}

TEST(RecordSearchText, TheKeyAndEachOutcome) {
  const QString k = FormatSearchKey(key(0, 2001, 12, 19, 10, 0, 0, 0));
  EXPECT_EQ(k, QStringLiteral("19.12.2001,  10:00:00,000"));
  EXPECT_EQ(SearchingText(k), QStringLiteral("19.12.2001,  10:00:00,000  Поиск записи"));
  EXPECT_EQ(SearchResultText(k, key(57, 2001, 12, 19, 9, 59, 58, 120)),
            QStringLiteral("19.12.2001,  10:00:00,000 ->[Ok]-> 19.12.2001,  09:59:58,120"));
  // The record number alone decides the outcome: 0 means not found even though the answer carries
  // a plausible time.
  EXPECT_EQ(SearchResultText(k, key(0, 2001, 12, 19, 9, 59, 58, 120)),
            QStringLiteral("19.12.2001,  10:00:00,000  ЗАПИСЬ НЕ НАЙДЕНА"));
  EXPECT_EQ(SearchFailedText(k), QStringLiteral("19.12.2001,  10:00:00,000  ОШИБКА ПОИСКА"));
  // Values outside the calendar are printed as they are; the widths are only minimums, so month 13
  // and millisecond 65531 come out unchanged.
  EXPECT_EQ(FormatSearchKey(key(0, 65535, 13, 1, 2, 3, 4, 65531)), QStringLiteral("01.13.65535,  02:03:04,65531"));
  EXPECT_EQ(FormatSearchKey(key(0, 7, 1, 1, 0, 0, 0, 7)), QStringLiteral("01.01.0007,  00:00:00,007"));
}

// The cap applies before the number is cut to 16 bits, and a negative number is below it: "-5"
// passes and becomes 65536 - 5 = 65531, while "-65536" leaves 0. Digits are read up to the first
// other character, text without leading digits gives 0, and a number too long for an integer still
// ends at 999.
TEST(MillisecondField, CappedAt999AsASignedNumberAndWrittenWithThreeDigits) {
  struct Case {
    const char* text;
    uint16_t value;
    const char* shown;
  };
  const Case cases[] = {{"1500", 999, "999"},   {"999", 999, "999"}, {"7", 7, "007"},          {"", 0, "000"},
                        {"-5", 65531, "65531"}, {"-1", 65535, "65535"}, {"12ms", 12, "012"}, {"ms", 0, "000"},
                        {"99999999999999999999", 999, "999"}, {"-65536", 0, "000"}};
  for (const Case& c : cases) {
    const uint16_t value = MillisecondFieldValue(QString::fromLatin1(c.text));
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(MillisecondFieldText(value), QString::fromLatin1(c.shown)) << c.text;
  }
}

class RecordSearchTest : public ServicesTest {
 protected:
  RecordSearchTest() { tab_.type({"2001", "12", "19", "10", "00", "00", "000"}); }
};

TEST_F(RecordSearchTest, FindsARecordWithTheSeventeenByteFrame) {
  QString searchWhileAsking;
  QString recordWhileAsking;
  scripted::script().controller = [&](const Bytes& frame) {
    searchWhileAsking = tab_.search;
    recordWhileAsking = tab_.foundRecord;
    return objectAnswer(frame, hex("39 00 D1 07 0C 13 09 3B 3A 78 00"));
  };
  BtnFindClick(state_, tab_);
  ASSERT_EQ(frames().size(), 1u);
  // Six bytes of head, with 0B 00 as the length, then the 11-byte key whose record number is 0 in
  // a request.
  EXPECT_EQ(hex(frames()[0]), "21 02 FF 0A 0B 00 00 00 D1 07 0C 13 0A 00 00 00 00");
  EXPECT_EQ(searchWhileAsking, QStringLiteral("19.12.2001,  10:00:00,000  Поиск записи"));
  EXPECT_EQ(recordWhileAsking, QStringLiteral(" "));
  EXPECT_EQ(tab_.foundRecord, QStringLiteral("57"));
  EXPECT_EQ(tab_.search, QStringLiteral("19.12.2001,  10:00:00,000 ->[Ok]-> 19.12.2001,  09:59:58,120"));
  EXPECT_EQ(tab_.searchInfo, QString()) << "every search empties LblInfoData";
  // The search writes the fields back from the key: "00" in minutes and seconds turns into "0",
  // while milliseconds keep three digits.
  EXPECT_EQ(tab_.typed(), (std::vector<QString>{"2001", "12", "19", "10", "0", "0", "000"}));
  EXPECT_EQ(state_.link.Busy, 0);
}

TEST_F(RecordSearchTest, RecordZeroIsNotFoundAndTheRestOfTheAnswerIsNotUsed) {
  answerWith(hex("00 00 FF FF FF FF FF FF FF FF FF"));
  BtnFindClick(state_, tab_);
  EXPECT_EQ(tab_.foundRecord, QStringLiteral("0"));
  EXPECT_EQ(tab_.search, QStringLiteral("19.12.2001,  10:00:00,000  ЗАПИСЬ НЕ НАЙДЕНА"));
}

TEST_F(RecordSearchTest, AFailureShowsTheErrorTextAfterTheTransportsBox) {
  scripted::script().answers.push_back({-13, {}});
  QString searchAtBox;
  // The callback reads the tab while the box is being shown, which proves the failure text is set
  // only after the transport has reported.
  boxes_.onShow = [&](const testsupport::ShownBox&) { searchAtBox = tab_.search; };
  BtnFindClick(state_, tab_);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Поиск записи\""));
  EXPECT_EQ(searchAtBox, QStringLiteral("19.12.2001,  10:00:00,000  Поиск записи"));
  EXPECT_EQ(tab_.search, QStringLiteral("19.12.2001,  10:00:00,000  ОШИБКА ПОИСКА"));
  EXPECT_EQ(tab_.foundRecord, QStringLiteral(" "));
  EXPECT_EQ(state_.link.Busy, 0);
}

TEST_F(RecordSearchTest, AShortAnswerIsAFailedSearch) {
  // The last byte of the milliseconds is missing. Record number 57 did arrive complete, yet a
  // short answer must not be used in part, so the found record stays blank.
  answerWith(hex("39 00 D1 07 0C 13 09 3B 3A 78"));
  BtnFindClick(state_, tab_);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, ShortAnswerText(10, 11));
  EXPECT_EQ(tab_.search, QStringLiteral("19.12.2001,  10:00:00,000  ОШИБКА ПОИСКА"));
  EXPECT_EQ(tab_.foundRecord, QStringLiteral(" "));
}

TEST_F(RecordSearchTest, MaxGivesYear65535InTheFieldTheKeyAndItsText) {
  answerWith(hex("00 00 FF FF 0D 13 0A 00 00 00 00"));
  tab_.type({"2001", "13", "19", "10", "0", "0", "7"});
  // Only the year field changes and nothing is sent; the single frame below comes from the search.
  BtnMaxYearClick(tab_);
  EXPECT_EQ(tab_.fields[DateTimeField::Year], QStringLiteral("65535"));
  BtnFindClick(state_, tab_);
  ASSERT_EQ(frames().size(), 1u);
  EXPECT_EQ(hex(frames()[0]), "21 02 FF 0A 0B 00 00 00 FF FF 0D 13 0A 00 00 07 00");
  EXPECT_EQ(tab_.search, QStringLiteral("19.13.65535,  10:00:00,007  ЗАПИСЬ НЕ НАЙДЕНА"));
  EXPECT_EQ(tab_.fields[DateTimeField::Millisecond], QStringLiteral("007"));
}

// Any text in any field is sent after the cut and shown back exactly as sent.
TEST_F(RecordSearchTest, AnyTextIsSentAsShown) {
  answerWith(hex("00 00 00 00 00 00 00 00 00 00 00"));
  // Single-byte fields keep the low eight bits: 300 - 256 = 44, and 2001 - 7 * 256 = 209. The year
  // keeps sixteen, so -1 becomes 65535. An empty text and "--3" give 0, and a leading plus is
  // accepted.
  tab_.type({"-1", "300", "2001abc", "", "--3", "+61", "-5"});
  BtnFindClick(state_, tab_);
  ASSERT_EQ(frames().size(), 1u);
  EXPECT_EQ(hex(frames()[0]), "21 02 FF 0A 0B 00 00 00 FF FF 2C D1 00 00 3D FB FF");
  EXPECT_EQ(tab_.typed(), (std::vector<QString>{"65535", "44", "209", "0", "0", "61", "65531"}));
  EXPECT_EQ(tab_.search, QStringLiteral("209.44.65535,  00:00:61,65531  ЗАПИСЬ НЕ НАЙДЕНА"));
}

}  // namespace
