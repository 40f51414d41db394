#pragma once
// The result grid of the read test as a table model. As the user sees it the
// grid has five columns and a header row: row 0 holds the headers and column 0
// (row and variable number) stays fixed. To a view, row 0 is the horizontal
// header of columns 1 to 4 and column 0 the vertical header, so both stay in
// place while the rest scrolls.
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "link/variable_read.h"

namespace linktest {

class VariableGrid final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The header row and four empty rows.
  explicit VariableGrid(QObject* parent = nullptr);

  // Rows of the grid, the header row included.
  int RowCount() const { return static_cast<int>(cells_.size()); }
  QString Cell(int column, int row) const;

  // One row per four data bytes (a last partial value has its missing high
  // bytes zero), variables numbered from `start` on without wrapping at 65536.
  // No data leave the grid as it is.
  void ShowVariables(uint32_t start, std::span<const uint8_t> data);
  // The header and one row of blanks.
  void ClearVariables();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  // Fills an existing row; the caller tells the views.
  void ShowVariableRow(int row, uint32_t number, uint32_t value);

  std::vector<linklib::VariableRowTexts> cells_;
};

}  // namespace linktest
