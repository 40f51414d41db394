/*
 * Checks the panel's decisions as plain functions, without a window or the link library. Tables of
 * cases drive the number edits and the status line, and single tests cover the panel look, the
 * error box and the cutting of long texts. The library's text function is played by errorText,
 * which shares two globals with the tests, a call counter and a replacement text; a test that uses
 * them has to reset them itself.
 */
#include "linktest/core/link_test_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/cp1251.h"

namespace {

using linktest::LinkStatusText;
using linktest::NumberRange;
using linktest::TestMessageText;

// The library's text for a code, in Windows-1251 as the library hands it out;
// counts how often it was asked.
int errorTextCalls = 0;
// While not empty, errorText returns this in place of the numbered text.
std::string longErrorText;
const char* errorText(int32_t code) {
  ++errorTextCalls;
  // Static, so the returned pointer stays valid after the return, until the next call overwrites
  // the text.
  static std::string text;
  text = longErrorText.empty() ? platform::utf8ToCp1251("Текст " + std::to_string(code)) : longErrorText;
  return text.c_str();
}

struct TakeCase {
  const char* name;
  NumberRange range;
  int64_t current;
  const char* text;
  int64_t expected;
};

std::ostream& operator<<(std::ostream& out, const TakeCase& c) { return out << c.name; }

class TakeNumberCases : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeNumberCases, KeepsTheValueUnlessTheTextHoldsOneInRange) {
  const TakeCase& c = GetParam();
  EXPECT_EQ(linktest::TakeNumber(QString::fromUtf8(c.text), c.current, c.range), c.expected);
}

using linktest::kByteCountRange;
using linktest::kNetNumberRange;
using linktest::kStartVariableRange;

// A text without digits counts as 0, so the range decides its fate: the empty text leaves a net
// number at 255, since 0 is below 1, but sets the start variable to 0. After blanks and a sign,
// reading stops at the first character that is no ASCII digit, which makes "12ab3" 12 and "1e3" 1.
// A number too long for 64 bits has to fall outside the range and not wrap into it.
INSTANTIATE_TEST_SUITE_P(
    Edits, TakeNumberCases,
    ::testing::Values(TakeCase{"NetNumberOneDigitTooMany", kNetNumberRange, 255, "2550", 255},
                      TakeCase{"NetNumberEmptyReadsAsZero", kNetNumberRange, 255, "", 255},
                      TakeCase{"NetNumberLowest", kNetNumberRange, 33, "1", 1},
                      TakeCase{"NetNumberZero", kNetNumberRange, 33, "0", 33},
                      TakeCase{"NetNumberBlanksAndSign", kNetNumberRange, 33, " \t+7", 7},
                      TakeCase{"NetNumberDigitsUpToTheFirstOther", kNetNumberRange, 33, "12ab3", 12},
                      TakeCase{"StartVariableEmptyIsZero", kStartVariableRange, 300, "", 0},
                      TakeCase{"StartVariableNegative", kStartVariableRange, 300, "-1", 300},
                      TakeCase{"StartVariableOnePastTheTop", kStartVariableRange, 300, "65536", 300},
                      TakeCase{"StartVariableTop", kStartVariableRange, 300, "65535", 65535},
                      TakeCase{"StartVariableLeadingZeros", kStartVariableRange, 300, "0012", 12},
                      TakeCase{"StartVariableNoDigits", kStartVariableRange, 300, "abc", 0},
                      TakeCase{"StartVariableBeyond64Bits", kStartVariableRange, 300, "99999999999999999999999", 300},
                      TakeCase{"StartVariableFullWidthDigits", kStartVariableRange, 300, "１２", 0},
                      TakeCase{"ByteCountTop", kByteCountRange, 128, "1024", 1024},
                      TakeCase{"ByteCountOnePastTheTop", kByteCountRange, 128, "1025", 128},
                      TakeCase{"ByteCountZero", kByteCountRange, 128, "0", 128},
                      TakeCase{"ByteCountStopsAtTheExponent", kByteCountRange, 128, "1e3", 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(LinkPanelLook, FollowsTheLibrarysOpenStateAndNamesThePortFromOne) {
  const auto open = linktest::linkPanelLook(1, 1, false);
  EXPECT_EQ(open.comName, QStringLiteral(" COM2"));
  EXPECT_EQ(open.openCloseCaption, QStringLiteral("Закрыть"));
  EXPECT_TRUE(open.open);
  EXPECT_TRUE(open.readEnabled);

  // Only 1 counts as open, so another positive result has to look as closed as 0 or an error code
  // does.
  for (int32_t isOpen : {0, 2, -5}) {
    const auto closed = linktest::linkPanelLook(0, isOpen, false);
    EXPECT_EQ(closed.comName, QStringLiteral(" COM1"));
    EXPECT_EQ(closed.openCloseCaption, QStringLiteral("Открыть"));
    EXPECT_FALSE(closed.open) << isOpen;
    EXPECT_FALSE(closed.readEnabled) << isOpen;
  }
}

TEST(LinkPanelLook, KeepsReadDisabledWhileAReadWaits) {
  const auto look = linktest::linkPanelLook(1, 1, true);
  EXPECT_TRUE(look.open);
  EXPECT_FALSE(look.readEnabled);
}

// The name is the port plus one, which for the largest int32_t no longer fits 32 signed bits, so
// the sum needs a wider type.
TEST(LinkPanelLook, AnyPortTheDialogGivesIsNamed) {
  EXPECT_EQ(linktest::linkPanelLook(std::numeric_limits<int32_t>::max(), 0, false).comName,
            QStringLiteral(" COM2147483648"));
}

struct StatusCase {
  const char* name;
  int32_t code;
  const char* operation;  // null: none
  const char* expected;
  // How often the library may be asked for a text: once for a negative code shown with an
  // operation, otherwise not at all.
  int errorTextCalls;
};

std::ostream& operator<<(std::ostream& out, const StatusCase& c) { return out << c.name; }

class StatusTexts : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTexts, AreThePortPrefixThenTheOperationAndItsResult) {
  const StatusCase& c = GetParam();
  // The counter is global and keeps the calls of earlier cases.
  errorTextCalls = 0;
  // A null operation and an empty one differ: without an operation the line ends after the port,
  // with an empty one the colon and the result still follow.
  const std::optional<QString> operation =
      c.operation == nullptr ? std::nullopt : std::optional<QString>(QString::fromUtf8(c.operation));
  EXPECT_EQ(LinkStatusText(1, c.code, operation, errorText), QString::fromUtf8(c.expected));
  EXPECT_EQ(errorTextCalls, c.errorTextCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, StatusTexts,
    ::testing::Values(StatusCase{"Ok", 0, "Открыть", " [COM2] Открыть: Ok", 0},
                      StatusCase{"LibraryError", -13, "Открыть", " [COM2] Открыть: Текст -13", 1},
                      StatusCase{"UnderWay", 1, "Запрос переменных...", " [COM2] Запрос переменных...:  ", 0},
                      StatusCase{"WrongLength", 2, "Запрос переменных",
                                 " [COM2] Запрос переменных: Размер ответа не соответствует запросу", 0},
                      StatusCase{"OtherPositive", 3, "Запрос переменных", " [COM2] Запрос переменных: ?", 0},
                      StatusCase{"EmptyOperation", 0, "", " [COM2] : Ok", 0},
                      StatusCase{"NoOperationOk", 0, nullptr, " [COM2] ", 0},
                      StatusCase{"NoOperationError", -13, nullptr, " [COM2] ", 0},
                      StatusCase{"NoOperationUnderWay", 1, nullptr, " [COM2] ", 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(StatusText, ALongLibraryTextIsCutToTheStatusLine) {
  longErrorText.assign(5000, 'x');
  const QString text = LinkStatusText(1, -13, QStringLiteral("Открыть"), errorText);
  // Cleared at once, as the global would otherwise change the texts of later tests.
  longErrorText.clear();
  // The prefix takes 17 characters, which leaves room for 1006 of the library's 5000.
  EXPECT_EQ(text.size(), linktest::kStatusRoom);
  EXPECT_TRUE(text.startsWith(QStringLiteral(" [COM2] Открыть: xxx")));
}

TEST(TestMessage, IsThePortTheLibrarysTextAndALineBreak) {
  EXPECT_EQ(TestMessageText(1, -6, errorText), QStringLiteral("[COM2] Текст -6\n"));
  EXPECT_EQ(TestMessageText(0, -6, errorText), QStringLiteral("[COM1] Текст -6\n"));
}

TEST(TestMessage, ALongLibraryTextIsCutToTheBox) {
  longErrorText.assign(5000, 'x');
  const QString text = TestMessageText(1, -6, errorText);
  longErrorText.clear();
  // Here the prefix takes 7 of the 699 characters, so 692 remain for what follows.
  EXPECT_EQ(text.size(), linktest::kBoxTextRoom);
  EXPECT_TRUE(text.startsWith(QStringLiteral("[COM2] xxx")));
}

}  // namespace
