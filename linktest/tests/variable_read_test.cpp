/*
 * Checks the steps of a read that need no window: building the request, judging the answer, and
 * formatting the values as text and grid rows. A scripted function takes the place of the
 * library's request call; a test sets the code and length it returns beforehand and afterwards
 * inspects what it was given. The formatting tests pass raw 32-bit patterns, so they also cover
 * numbers such as infinities and NaN. The grid tests then feed bytes through the same path as an
 * answer's data.
 */
#include "linktest/core/variable_read.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "linktest/core/link_test_rules.h"
#include "linktest/core/variable_grid.h"

namespace {

using Bytes = std::vector<uint8_t>;
using linktest::VariableGrid;

// The expected bytes are the message itself, without the framing that a line adds.
struct RequestCase {
  uint8_t net;
  uint16_t start;
  uint16_t count;
  Bytes expected;
};

class VariableRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(VariableRequests, AreAnObjectReadOfTheByteCountFromTheStartVariable) {
  const RequestCase& c = GetParam();
  const auto request = linktest::BuildVariableRequest(c.net, c.start, c.count);
  EXPECT_EQ(Bytes(request.begin(), request.end()), c.expected);
}

// Both numbers go out low byte first: 1024 is 0x0400 and becomes 00 04, and 0x0102 becomes 02 01.
// The middle row uses the largest network number, start variable and byte count together.
INSTANTIATE_TEST_SUITE_P(Frames, VariableRequests,
                         ::testing::Values(RequestCase{33, 0, 128, {0x21, 0x02, 0x00, 0x00, 0x80, 0x00}},
                                           RequestCase{255, 65535, 1024, {0xFF, 0x02, 0xFF, 0xFF, 0x00, 0x04}},
                                           RequestCase{1, 0x0102, 1, {0x01, 0x02, 0x02, 0x01, 0x01, 0x00}}));

// The link library's request function as RequestVariables calls it: answers
// with `answerResult` and `answerLength`, and keeps what it was given.
struct RequestCall {
  // The values here are those of the most recent call, overwritten by the next one.
  int32_t port = 0;
  Bytes frame;
  uint16_t capacity = 0;
};
// The script is a free function with the library's signature and has no place for a context, so
// its input and output live in these variables. A test must set the answer before it makes the
// request.
RequestCall lastCall;
int32_t answerResult = 0;
uint16_t answerLength = 0;

int32_t scriptedRequest(int32_t port, const uint8_t* frame, uint16_t length, uint8_t* response, uint16_t capacity,
                        uint16_t* responseLength) {
  // The frame is copied because the pointer belongs to the caller and need not be valid after the
  // call.
  lastCall = {port, Bytes(frame, frame + length), capacity};
  // Writing stops at the capacity, while the reported length below stays as scripted. An answer
  // length of 1041 with room for 1040 can thus be reported without running over the buffer.
  for (uint16_t i = 0; i < std::min(answerLength, capacity); ++i) response[i] = static_cast<uint8_t>(i);
  *responseLength = answerLength;
  return answerResult;
}

struct AnswerCase {
  // The length is that of the whole answer, including its six head bytes, while byteCount is the
  // data asked for.
  const char* name;
  int32_t result;
  uint16_t byteCount;
  uint16_t length;
  int32_t expectedCode;
};

std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.name; }

class VariableAnswers : public ::testing::TestWithParam<AnswerCase> {};

// An answer is good if its length is byteCount plus six. The request is checked in each case as
// well, since it must not depend on how the answer turns out.
TEST_P(VariableAnswers, AreTakenOnlyWithTheByteCountAfterTheHead) {
  const AnswerCase& c = GetParam();
  answerResult = c.result;
  answerLength = c.length;
  // The answer's data is a view into this buffer, so the buffer has to live as long as the answer
  // is used.
  linktest::AnswerBuffer buffer{};
  const auto answer = linktest::RequestVariables(scriptedRequest, 1, 33, 256, c.byteCount, buffer);
  EXPECT_EQ(answer.code, c.expectedCode);
  EXPECT_EQ(lastCall.port, 1);
  // The head is network number 33, function 2 and variable 256 as 00 01. The byte count follows
  // low byte first, so 1035, or 0x040B, is sent as 0B 04.
  EXPECT_EQ(lastCall.frame, (Bytes{33, 2, 0x00, 0x01, static_cast<uint8_t>(c.byteCount & 0xFF),
                                   static_cast<uint8_t>(c.byteCount >> 8)}));
  // The library is told the size of the whole buffer, whatever the number of bytes asked for.
  EXPECT_EQ(lastCall.capacity, 1040);
  if (answer.code == 0) {
    ASSERT_EQ(answer.data.size(), c.byteCount);
    // Comparing addresses proves that the data is not copied and begins right after the head.
    EXPECT_EQ(answer.data.data(), buffer.data() + 6);
  } else {
    // With a code other than 0 there is no data, even if the length was right, as in
    // PositiveCodeExact.
    EXPECT_TRUE(answer.data.empty());
  }
}

// 16 + 6 = 22 and 1024 + 6 = 1030 are the exact lengths. 1035 + 6 = 1041 also matches its request
// but exceeds the buffer's 1040, so it is refused. A negative code is passed on before the length
// is looked at, whereas a positive one survives just with the right length.
INSTANTIATE_TEST_SUITE_P(
    Lengths, VariableAnswers,
    ::testing::Values(AnswerCase{"Exact", 0, 16, 22, 0}, AnswerCase{"LargestExact", 0, 1024, 1030, 0},
                      AnswerCase{"OneByteShort", 0, 16, 21, linktest::kCodeWrongAnswerLength},
                      AnswerCase{"OneByteLong", 0, 16, 23, linktest::kCodeWrongAnswerLength},
                      AnswerCase{"HeadOnly", 0, 16, 6, linktest::kCodeWrongAnswerLength},
                      AnswerCase{"Nothing", 0, 16, 0, linktest::kCodeWrongAnswerLength},
                      AnswerCase{"BeyondTheBuffer", 0, 1035, 1041, linktest::kCodeWrongAnswerLength},
                      AnswerCase{"LibraryErrorIsNotChecked", -13, 16, 0, -13},
                      AnswerCase{"PositiveCodeExact", 5, 16, 22, 5},
                      AnswerCase{"PositiveCodeWrongLength", 5, 16, 3, linktest::kCodeWrongAnswerLength}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(FormatBits32, GivesThirtyTwoDigitsInGroupsOfEightBetweenBlanks) {
  EXPECT_EQ(linktest::FormatBits32(5), QStringLiteral(" 00000000-00000000-00000000-00000101 "));
  // 32 digits, three dashes between the groups and a blank at each end make 37 characters.
  EXPECT_EQ(linktest::FormatBits32(5).size(), 37);
  // Set bits at both ends show that the highest bit comes first and that none is lost.
  EXPECT_EQ(linktest::FormatBits32(0x80000001U), QStringLiteral(" 10000000-00000000-00000000-00000001 "));
}

// The row is the position in the answer counted from 1, the number is the variable's, and the
// value is its raw 32 bits rather than a float.
struct RowCase {
  const char* name;
  uint32_t row;
  uint32_t number;
  uint32_t value;
  linktest::VariableRowTexts expected;
};

std::ostream& operator<<(std::ostream& out, const RowCase& c) { return out << c.name; }

class VariableRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(VariableRows, ShowTheValueInFourForms) {
  const RowCase& c = GetParam();
  // The five texts are compared as a whole, in the order of the grid's columns: label, float,
  // decimal, bits and hex.
  EXPECT_EQ(linktest::FormatVariableRow(c.row, c.number, c.value), c.expected);
}

QString q(const char* text) { return QString::fromUtf8(text); }

// The label widths of 4 and 5 are minimums, so WideNumbers grows past them without being cut. Its
// value has the sign bit set and is not a number, hence -nan. SevenDigits shows one third rounded
// to seven significant digits.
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

// The input is given as bits, because a NaN's sign and its quiet or signalling form could not be
// written reliably as a float literal.
struct FloatCase {
  const char* name;
  uint32_t bits;
  const char* expected;
};

std::ostream& operator<<(std::ostream& out, const FloatCase& c) { return out << c.name; }

class FloatColumn : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatColumn, ShowsWhatPrintfGivesAlsoForNonFiniteNumbers) {
  const FloatCase& c = GetParam();
  // Index 1 is the float column; row and variable number do not matter here.
  EXPECT_EQ(linktest::FormatVariableRow(1, 0, c.bits)[1], QString::fromLatin1(c.expected));
}

// 0x4B189680 is 10000000, which has eight digits and therefore switches to 1e+07 at seven
// significant digits. 0x00000001 is the smallest positive single. The sign of a zero or a NaN is
// kept, and a signalling NaN looks like a quiet one.
INSTANTIATE_TEST_SUITE_P(
    Bits, FloatColumn,
    ::testing::Values(FloatCase{"Zero", 0x00000000, " 0 "}, FloatCase{"NegativeZero", 0x80000000, " -0 "},
                      FloatCase{"Large", 0x4B189680, " 1e+07 "}, FloatCase{"Small", 0x00000001, " 1.401298e-45 "},
                      FloatCase{"Infinity", 0x7F800000, " inf "}, FloatCase{"NegativeInfinity", 0xFF800000, " -inf "},
                      FloatCase{"QuietNaN", 0x7FC00000, " nan "}, FloatCase{"NegativeNaN", 0xFFC00000, " -nan "},
                      FloatCase{"SignallingNaN", 0x7F800001, " nan "}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Neighbouring bytes differ, so a wrong byte order or offset would show up in the hex column.
Bytes countingBytes(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  return bytes;
}

TEST(VariableGrid, StartsWithItsHeadersAndFourEmptyRows) {
  VariableGrid grid;
  // Five rows are the header row and four that are empty until the first data arrives.
  ASSERT_EQ(grid.RowCount(), 5);
  const QStringList headers = {QStringLiteral(" N пп : N пер"), QStringLiteral("Float->DOUBLE"),
                               QStringLiteral("uLONG"), QStringLiteral("BITS"), QStringLiteral("HEX")};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(grid.Cell(column, 0), headers[column]);
    for (int row = 1; row < 5; ++row) EXPECT_EQ(grid.Cell(column, row), QString()) << column << "," << row;
  }
}

struct CountCase {
  std::size_t byteCount;
  int valueRows;
};

class VariableGridCounts : public ::testing::TestWithParam<CountCase> {};

// One leftover byte is enough for a row of its own. 1024 bytes from variable 10 end in row 256
// with number 10 + 255 = 265.
TEST_P(VariableGridCounts, HaveOneRowPerFourBytesRoundedUp) {
  const CountCase& c = GetParam();
  VariableGrid grid;
  const Bytes data = countingBytes(c.byteCount);
  grid.ShowVariables(10, data);
  EXPECT_EQ(grid.RowCount(), 1 + c.valueRows);
  EXPECT_EQ(
      grid.Cell(0, c.valueRows),
      QStringLiteral(" %1 : %2 ").arg(c.valueRows, 4, 10, QChar(u' ')).arg(10 + c.valueRows - 1, 5, 10, QChar(u' ')));
  EXPECT_EQ(grid.Cell(4, 0), QStringLiteral("HEX"));
}

INSTANTIATE_TEST_SUITE_P(Counts, VariableGridCounts,
                         ::testing::Values(CountCase{16, 4}, CountCase{5, 2}, CountCase{1, 1}, CountCase{3, 1},
                                           CountCase{4, 1}, CountCase{1024, 256}));

TEST(VariableGrid, APartialLastValueHasItsMissingHighBytesZero) {
  VariableGrid grid;
  const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05};
  grid.ShowVariables(0, data);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(4, 1), QStringLiteral(" 04030201 "));
  // The fifth byte becomes the low byte of the second value, and the three that are missing count
  // as zero.
  EXPECT_EQ(grid.Cell(4, 2), QStringLiteral(" 00000005 "));
  EXPECT_EQ(grid.Cell(2, 2), QStringLiteral("          5 "));
}

TEST(VariableGrid, VariableNumbersRunOnPast65535) {
  VariableGrid grid;
  // Eight zero bytes are two values, just enough to step over the 16-bit limit once.
  grid.ShowVariables(65535, Bytes(8, 0));
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(0, 1), QStringLiteral("    1 : 65535 "));
  EXPECT_EQ(grid.Cell(0, 2), QStringLiteral("    2 : 65536 "));
}

TEST(VariableGrid, ShowsTheSingleOneInAllForms) {
  VariableGrid grid;
  // The bytes arrive low first: 00 00 80 3F is 3F800000, the bits of the float 1.
  grid.ShowVariables(0, Bytes{0x00, 0x00, 0x80, 0x3F});
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(0, 1), QStringLiteral("    1 :     0 "));
  EXPECT_EQ(grid.Cell(1, 1), QStringLiteral(" 1 "));
  EXPECT_EQ(grid.Cell(2, 1), QStringLiteral(" 1065353216 "));
  EXPECT_EQ(grid.Cell(3, 1), QStringLiteral(" 00111111-10000000-00000000-00000000 "));
  EXPECT_EQ(grid.Cell(4, 1), QStringLiteral(" 3F800000 "));
}

TEST(VariableGrid, NoDataLeaveItAsItIs) {
  VariableGrid grid;
  grid.ShowVariables(0, countingBytes(8));
  grid.ShowVariables(0, {});
  // Still the header row and the two values of the first call: the empty second call must not
  // remove them.
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(4, 1), QStringLiteral(" 04030201 "));
}

TEST(VariableGrid, ClearingLeavesTheHeadersAndOneRowOfBlanks) {
  VariableGrid grid;
  grid.ShowVariables(0, countingBytes(64));
  grid.ClearVariables();
  // Sixteen value rows shrink to one, and the headers in row 0 survive.
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(3, 0), QStringLiteral("BITS"));
  for (int column = 0; column < 5; ++column) EXPECT_EQ(grid.Cell(column, 1), QStringLiteral(" "));
}

TEST(VariableGrid, ViewsSeeTheHeaderRowAndTheFirstColumnAsHeaders) {
  VariableGrid grid;
  grid.ShowVariables(7, Bytes{0x00, 0x00, 0x80, 0x3F, 0x05});
  EXPECT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.columnCount(), 4);
  EXPECT_EQ(grid.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Float->DOUBLE"));
  EXPECT_EQ(grid.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("HEX"));
  // The vertical header carries the label column: section 1 is the second value, number 7 + 1 = 8.
  EXPECT_EQ(grid.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("    2 :     8 "));
  EXPECT_EQ(grid.data(grid.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral(" 1 "));
  EXPECT_EQ(grid.data(grid.index(1, 3), Qt::DisplayRole).toString(), QStringLiteral(" 00000005 "));
  // Cells are for display, so a view must not offer to edit them.
  EXPECT_FALSE(grid.flags(grid.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

}  // namespace
