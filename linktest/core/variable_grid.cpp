/*
 * Holds the grid as rows of five finished texts in cells_, with the headers in row 0, and serves
 * them to Qt views shifted by one in both directions. ShowVariables and ClearVariables replace
 * everything below the header between beginResetModel and endResetModel, so views drop their old
 * indexes and read anew. The remaining overrides only read cells_, and Cell turns a position
 * outside the grid into an empty text.
 */
#include "linktest/core/variable_grid.h"

#include <algorithm>
#include <array>

#include "wire/bytes.h"

namespace linktest {
namespace {

using linklib::kVariableColumns;
using linklib::VariableRowTexts;

constexpr int kEmptyRowsAtStart = 4;

const VariableRowTexts kHeaders = {QStringLiteral(" N пп : N пер"), QStringLiteral("Float->DOUBLE"),
                                   QStringLiteral("uLONG"), QStringLiteral("BITS"), QStringLiteral("HEX")};
const VariableRowTexts kBlankRow = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                    QStringLiteral(" ")};

// Bytes of one value, little-endian.
constexpr std::size_t kValueSize = 4;

}  // namespace

VariableGrid::VariableGrid(QObject* parent) : QAbstractTableModel(parent) {
  cells_.push_back(kHeaders);
  cells_.resize(1 + kEmptyRowsAtStart);
}

QString VariableGrid::Cell(int column, int row) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= kVariableColumns) return {};
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void VariableGrid::ShowVariables(uint32_t start, std::span<const uint8_t> data) {
  if (data.empty()) return;
  beginResetModel();
  // Row 0 must survive, since headerData takes the column headers from it.
  cells_.resize(1);
  for (std::size_t at = 0; at < data.size(); at += kValueSize) {
    // A last partial value keeps its missing high bytes zero.
    std::array<uint8_t, kValueSize> value{};
    const auto bytes = data.subspan(at, std::min(kValueSize, data.size() - at));
    std::ranges::copy(bytes, value.begin());
    // Taken before the append, so it is the new row's index. With start 256 and 16 bytes, rows 1
    // to 4 get the variables 256 to 259.
    const auto row = static_cast<uint32_t>(cells_.size());
    cells_.emplace_back();
    ShowVariableRow(static_cast<int>(row), start + row - 1, wire::get32(value.data()));
  }
  endResetModel();
}

void VariableGrid::ShowVariableRow(int row, uint32_t number, uint32_t value) {
  cells_[static_cast<std::size_t>(row)] = linklib::FormatVariableRow(static_cast<uint32_t>(row), number, value);
}

void VariableGrid::ClearVariables() {
  beginResetModel();
  cells_.resize(1);
  cells_.push_back(kBlankRow);
  endResetModel();
}

// Cells of a table have no children, hence 0 under a valid parent; the header row is not counted.
int VariableGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount() - 1; }

int VariableGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kVariableColumns - 1; }

QVariant VariableGrid::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  return Cell(index.column() + 1, index.row() + 1);
}

// Section 0 across is grid column 1 and section 0 down is grid row 1, so the corner cell is in
// neither header.
QVariant VariableGrid::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  return orientation == Qt::Horizontal ? Cell(section + 1, 0) : Cell(0, section + 1);
}

Qt::ItemFlags VariableGrid::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace linktest
