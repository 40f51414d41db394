/*
 * Checks the grid that turns the bytes of an answer into rows of text. ShowVariables takes the
 * number of the first variable and the raw data and makes one row for every four bytes;
 * ClearVariables reduces the grid to a blank row. Cell() and RowCount() count the header row and
 * number column, whereas the Qt model functions present those two as headers, so their indexes are
 * one lower.
 */
#include "linktest/core/variable_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using linktest::VariableGrid;

// Gives 1, 2, 3 and so on, so that a byte's value tells its position; the first four bytes read as
// 04030201. Past 255 the values wrap to 0.
Bytes countingBytes(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  return bytes;
}

TEST(VariableGrid, StartsWithItsHeadersAndFourEmptyRows) {
  VariableGrid grid;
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

// The last row shows both the row count and the numbering. Five bytes from variable 10 give two
// rows, the second labelled 2 : 11.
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

// The sizes lie on both sides of a multiple of four: 3 and 4 bytes make one row, 5 make two.
INSTANTIATE_TEST_SUITE_P(Counts, VariableGridCounts,
                         ::testing::Values(CountCase{16, 4}, CountCase{5, 2}, CountCase{1, 1}, CountCase{3, 1},
                                           CountCase{4, 1}, CountCase{1024, 256}));

TEST(VariableGrid, APartialLastValueHasItsMissingHighBytesZero) {
  VariableGrid grid;
  const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05};
  grid.ShowVariables(0, data);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(4, 1), QStringLiteral(" 04030201 "));
  EXPECT_EQ(grid.Cell(4, 2), QStringLiteral(" 00000005 "));
  // The decimal number is right-aligned to ten places, the width of the largest 32-bit value,
  // between two blanks.
  EXPECT_EQ(grid.Cell(2, 2), QStringLiteral("          5 "));
}

// The first number is the largest a request can carry. The one after it must become 65536 and not
// wrap to 0.
TEST(VariableGrid, VariableNumbersRunOnPast65535) {
  VariableGrid grid;
  grid.ShowVariables(65535, Bytes(8, 0));
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(0, 1), QStringLiteral("    1 : 65535 "));
  EXPECT_EQ(grid.Cell(0, 2), QStringLiteral("    2 : 65536 "));
}

TEST(VariableGrid, ShowsTheSingleOneInAllForms) {
  VariableGrid grid;
  grid.ShowVariables(0, Bytes{0x00, 0x00, 0x80, 0x3F});
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(0, 1), QStringLiteral("    1 :     0 "));
  EXPECT_EQ(grid.Cell(1, 1), QStringLiteral(" 1 "));
  EXPECT_EQ(grid.Cell(2, 1), QStringLiteral(" 1065353216 "));
  EXPECT_EQ(grid.Cell(3, 1), QStringLiteral(" 00111111-10000000-00000000-00000000 "));
  EXPECT_EQ(grid.Cell(4, 1), QStringLiteral(" 3F800000 "));
}

// Empty data is ignored and does not clear the grid; clearing takes a call of ClearVariables.
TEST(VariableGrid, NoDataLeaveItAsItIs) {
  VariableGrid grid;
  grid.ShowVariables(0, countingBytes(8));
  grid.ShowVariables(0, {});
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(4, 1), QStringLiteral(" 04030201 "));
}

TEST(VariableGrid, ClearingLeavesTheHeadersAndOneRowOfBlanks) {
  VariableGrid grid;
  grid.ShowVariables(0, countingBytes(64));
  grid.ClearVariables();
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(3, 0), QStringLiteral("BITS"));
  // Cleared cells hold one space, unlike the empty strings of a new grid.
  for (int column = 0; column < 5; ++column) EXPECT_EQ(grid.Cell(column, 1), QStringLiteral(" "));
}

TEST(VariableGrid, ViewsSeeTheHeaderRowAndTheFirstColumnAsHeaders) {
  VariableGrid grid;
  grid.ShowVariables(7, Bytes{0x00, 0x00, 0x80, 0x3F, 0x05});
  EXPECT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.columnCount(), 4);
  EXPECT_EQ(grid.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Float->DOUBLE"));
  EXPECT_EQ(grid.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("HEX"));
  EXPECT_EQ(grid.headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("    2 :     8 "));
  EXPECT_EQ(grid.data(grid.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral(" 1 "));
  // Model index (1, 3) is Cell(4, 2): the header row and the number column are not counted. The
  // single byte 05 is filled up to 00000005.
  EXPECT_EQ(grid.data(grid.index(1, 3), Qt::DisplayRole).toString(), QStringLiteral(" 00000005 "));
  EXPECT_FALSE(grid.flags(grid.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

}  // namespace
