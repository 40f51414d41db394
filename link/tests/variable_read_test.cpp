/*
 * Runs RequestVariables and the row formatting against tables of cases, with no link library
 * behind them. scriptedRequest takes the library's place: a test fills the answer globals, calls
 * RequestVariables, then looks at the returned code and data and at what lastCall kept of the
 * request. Those globals keep their values from one test to the next, so a test must set those its
 * own path reads before it makes the call. The formatting tests share no state and compare whole
 * texts, blanks included.
 */
#include "link/variable_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "wire/payloads.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The link library's request function as RequestVariables calls it: keeps
// what it was given, answers with `answerResult`, writes `answerBytes` as far
// as the caller's room goes and reports `answerLength`.
struct RequestCall {
  int32_t port = 0;
  Bytes frame;
  uint16_t capacity = 0;
};
// Globals, because ZrvRequestFunction is a plain function pointer with no room for a context
// argument.
RequestCall lastCall;
int32_t answerResult = 0;
Bytes answerBytes;
uint16_t answerLength = 0;

int32_t scriptedRequest(int32_t port, const uint8_t* frame, uint16_t length, uint8_t* response, uint16_t capacity,
                        uint16_t* responseLength) {
  // The frame is copied because the pointer leads to a local of RequestVariables, which is gone
  // when the test compares it.
  lastCall = {port, Bytes(frame, frame + length), capacity};
  // The limit matters for the 1035-byte case: its answer is 1041 bytes long and the buffer holds
  // 1040. The reported length is not limited, so a test can claim more or less than was written.
  std::copy_n(answerBytes.begin(), std::min<std::size_t>(answerBytes.size(), capacity), response);
  *responseLength = answerLength;
  return answerResult;
}

struct RequestCase {
  uint8_t net;
  uint16_t start;
  uint16_t count;
  Bytes expected;
};

// One request and the exact bytes it must become on its way to the library.
class VariableRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(VariableRequests, AreAnObjectReadOfTheByteCountFromTheStartVariable) {
  const RequestCase& c = GetParam();
  // A negative result makes RequestVariables return before it looks at length or bytes, so
  // whatever an earlier test left in answerBytes and answerLength has no effect here.
  answerResult = -13;
  linklib::AnswerBuffer buffer{};
  const auto answer = linklib::RequestVariables(scriptedRequest, 3, c.net, c.start, c.count, buffer);
  EXPECT_EQ(answer.code, -13);
  EXPECT_EQ(lastCall.port, 3);
  EXPECT_EQ(lastCall.frame, c.expected);
  EXPECT_EQ(lastCall.capacity, 1040);
}

// The frame is network number, function 2, start variable and byte count, both 16-bit values low
// byte first. Start 0x0102 therefore gives 02 01, and a count of 1024 (0x0400) gives 00 04. The
// second case takes the highest network number and start variable their types can hold.
INSTANTIATE_TEST_SUITE_P(Frames, VariableRequests,
                         ::testing::Values(RequestCase{33, 0, 128, {0x21, 0x02, 0x00, 0x00, 0x80, 0x00}},
                                           RequestCase{255, 65535, 1024, {0xFF, 0x02, 0xFF, 0xFF, 0x00, 0x04}},
                                           RequestCase{1, 0x0102, 1, {0x01, 0x02, 0x02, 0x01, 0x01, 0x00}}));

// How the scripted answer differs from the sound answer to a read of 256 on.
struct AnswerCase {
  const char* name;
  int32_t result;      // what the library returns
  uint16_t byteCount;  // asked for
  uint16_t dataBytes;  // in the answer, its count saying so
  int32_t expectedCode;
  // Lets the library report a length that differs from the bytes it wrote, as in a report of 21
  // for a 22-byte answer.
  std::optional<uint16_t> length = std::nullopt;  // reported, when not the answer's own
  void (*damage)(Bytes& answer) = nullptr;        // done to the answer after it is built
};

// Lets GoogleTest name the case in its messages instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.name; }

class VariableAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(VariableAnswers, AreTakenOnlyWhenTheyAreTheAnswerAskedFor) {
  const AnswerCase& c = GetParam();
  const Bytes request = wire::objectReadRequest(33, 256, c.byteCount);
  Bytes data(c.dataBytes);
  // Neighbouring bytes differ and the first is 1, so data taken from a shifted position would not
  // compare equal. Values wrap after 255: index 255 holds 0.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i + 1);
  answerBytes = wire::objectReadAnswer(request, data);
  // Damage comes after the answer is built whole, and the length is taken after that, so a damage
  // function that only overwrites bytes leaves the length right.
  if (c.damage != nullptr) c.damage(answerBytes);
  answerLength = c.length.value_or(static_cast<uint16_t>(answerBytes.size()));
  answerResult = c.result;

  linklib::AnswerBuffer buffer{};
  const auto answer = linklib::RequestVariables(scriptedRequest, 1, 33, 256, c.byteCount, buffer);
  EXPECT_EQ(answer.code, c.expectedCode);
  EXPECT_EQ(lastCall.frame, request);
  if (answer.code == 0) {
    ASSERT_EQ(answer.data.size(), c.byteCount);
    // The data are a view into the caller's buffer, not a copy, so they stay valid only as long as
    // that buffer lives and is not reused.
    EXPECT_EQ(answer.data.data(), buffer.data() + wire::kObjectDataOffset);
    EXPECT_TRUE(std::ranges::equal(answer.data, data));
  } else {
    // Bytes did reach the buffer in most of these cases, yet a caller must get none of them with a
    // code other than 0.
    EXPECT_TRUE(answer.data.empty());
  }
}

constexpr int32_t kWrong = linklib::kCodeWrongAnswerLength;

// Each of these four changes one field of the head and keeps the size. The length check then
// passes, and only wire::checkAnswer can turn the answer down.
void countSaysEight(Bytes& answer) { wire::put16(answer, wire::kCountOffset, 8); }
void anotherVariable(Bytes& answer) { wire::put16(answer, wire::kNumberOffset, 257); }
void anotherNetworkNumber(Bytes& answer) { answer[wire::kNetworkOffset] = 34; }
void anotherFunction(Bytes& answer) { answer[wire::kFunctionOffset] = 3; }

// With a six-byte head, 16 data bytes make the expected length 22; 15 give 21 and are refused.
// BeyondTheBuffer reports just the expected 1041, so only the comparison with the buffer's 1040
// refuses it. Negative codes come back unchanged even with length 0. A positive code such as 5
// survives only if the answer passes both checks, otherwise it becomes kWrong, and it brings no
// data either way.
INSTANTIATE_TEST_SUITE_P(
    Answers, VariableAnswers,
    ::testing::Values(AnswerCase{"Exact", 0, 16, 16, 0}, AnswerCase{"LargestExact", 0, 1024, 1024, 0},
                      AnswerCase{"OneByteShort", 0, 16, 15, kWrong},
                      AnswerCase{"OneByteShortCountAsAsked", 0, 16, 16, kWrong, 21},
                      AnswerCase{"OneByteLong", 0, 16, 17, kWrong}, AnswerCase{"HeadOnly", 0, 16, 0, kWrong},
                      AnswerCase{"Nothing", 0, 16, 16, kWrong, 0},
                      AnswerCase{"BeyondTheBuffer", 0, 1035, 1035, kWrong},
                      AnswerCase{"CountDisagreesWithTheLength", 0, 16, 16, kWrong, std::nullopt, countSaysEight},
                      AnswerCase{"AnotherVariablesAnswer", 0, 16, 16, kWrong, std::nullopt, anotherVariable},
                      AnswerCase{"AnotherControllersAnswer", 0, 16, 16, kWrong, std::nullopt, anotherNetworkNumber},
                      AnswerCase{"AnotherFunctionsAnswer", 0, 16, 16, kWrong, std::nullopt, anotherFunction},
                      AnswerCase{"LibraryErrorIsNotChecked", -13, 16, 16, -13, 0},
                      AnswerCase{"PositiveCodeExact", 5, 16, 16, 5},
                      AnswerCase{"PositiveCodeWrongLength", 5, 16, 16, kWrong, 3},
                      AnswerCase{"PositiveCodeAnotherVariable", 5, 16, 16, kWrong, std::nullopt, anotherVariable}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(FormatBits32, GivesThirtyTwoDigitsInGroupsOfEightBetweenBlanks) {
  EXPECT_EQ(linklib::FormatBits32(5), QStringLiteral(" 00000000-00000000-00000000-00000101 "));
  // 32 digits, 3 hyphens and 2 outer blanks.
  EXPECT_EQ(linklib::FormatBits32(5).size(), 37);
  // Bits set at both ends show that bit 31 comes first and that no shift loses an end bit.
  EXPECT_EQ(linklib::FormatBits32(0x80000001U), QStringLiteral(" 10000000-00000000-00000000-00000001 "));
}

struct RowCase {
  const char* name;
  uint32_t row;
  uint32_t number;
  uint32_t value;
  linklib::VariableRowTexts expected;
};

std::ostream& operator<<(std::ostream& out, const RowCase& c) { return out << c.name; }

class VariableRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(VariableRows, ShowTheValueInFourForms) {
  const RowCase& c = GetParam();
  EXPECT_EQ(linklib::FormatVariableRow(c.row, c.number, c.value), c.expected);
}

QString q(const char* text) { return QString::fromUtf8(text); }

// The widths for row and number are minimums: row 1 is padded to four places, while 12345 and
// 4294967295 push the text wider instead of being cut. 0x43804000 is 256.5 as a float and
// 1132478464 as an unsigned number. All bits set is a NaN with its sign bit on, hence "-nan". One
// third shows the limit of seven significant digits.
INSTANTIATE_TEST_SUITE_P(Values, VariableRows,
                         ::testing::Values(RowCase{"One",
                                                   1,
                                                   0,
                                                   0x3F800000,
                                                   {q("    1 :     0 "), q(" 1 "), q(" 1065353216 "),
                                                    q(" 00111111-10000000-00000000-00000000 "), q(" 3F800000 ")}},
                                           RowCase{"EmulatorVariable256",
                                                   1,
                                                   256,
                                                   0x43804000,
                                                   {q("    1 :   256 "), q(" 256.5 "), q(" 1132478464 "),
                                                    q(" 01000011-10000000-01000000-00000000 "), q(" 43804000 ")}},
                                           RowCase{"WideNumbers",
                                                   12345,
                                                   4294967295U,
                                                   0xFFFFFFFF,
                                                   {q(" 12345 : 4294967295 "), q(" -nan "), q(" 4294967295 "),
                                                    q(" 11111111-11111111-11111111-11111111 "), q(" FFFFFFFF ")}},
                                           RowCase{"SevenDigits",
                                                   2,
                                                   7,
                                                   std::bit_cast<uint32_t>(1.0f / 3.0f),
                                                   {q("    2 :     7 "), q(" 0.3333333 "), q(" 1051372203 "),
                                                    q(" 00111110-10101010-10101010-10101011 "), q(" 3EAAAAAB ")}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A bit pattern rather than a float, so that the sign and payload of a NaN are given exactly.
struct FloatCase {
  const char* name;
  uint32_t bits;
  const char* expected;
};

std::ostream& operator<<(std::ostream& out, const FloatCase& c) { return out << c.name; }

class FloatColumn : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatColumn, ShowsWhatPrintfGivesAlsoForNonFiniteNumbers) {
  const FloatCase& c = GetParam();
  // Column 1 holds the float text; the row and number passed here do not affect it.
  EXPECT_EQ(linklib::FormatVariableRow(1, 0, c.bits)[1], QString::fromLatin1(c.expected));
}

// 0x4B189680 is 10000000, whose exponent 7 reaches the precision of 7, so %g changes to the
// exponent form. 0x00000001 is the smallest subnormal. A NaN's text depends on its sign bit alone,
// so quiet and signalling ones look alike.
INSTANTIATE_TEST_SUITE_P(
    Bits, FloatColumn,
    ::testing::Values(FloatCase{"Zero", 0x00000000, " 0 "}, FloatCase{"NegativeZero", 0x80000000, " -0 "},
                      FloatCase{"Large", 0x4B189680, " 1e+07 "}, FloatCase{"Small", 0x00000001, " 1.401298e-45 "},
                      FloatCase{"Infinity", 0x7F800000, " inf "}, FloatCase{"NegativeInfinity", 0xFF800000, " -inf "},
                      FloatCase{"QuietNaN", 0x7FC00000, " nan "}, FloatCase{"NegativeNaN", 0xFFC00000, " -nan "},
                      FloatCase{"SignallingNaN", 0x7F800001, " nan "}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
