#pragma once
// The result grid on screen: read-only, ranges selectable, columns resizable;
// the header row and the first column stay in place while the rest scrolls.
// It uses the system's fixed-pitch font so the number columns line up, and
// takes its column widths from that font's point size.
#include <QAbstractButton>
#include <QTableView>

#include "linktest/core/variable_grid.h"

namespace linktest {

class VariableGridView final : public QTableView {
  Q_OBJECT

 public:
  explicit VariableGridView(QWidget* parent = nullptr);

  // Shows `grid` and sizes its columns.
  void setGrid(VariableGrid* grid);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  VariableGrid* grid_ = nullptr;
  QAbstractButton* corner_ = nullptr;  // above column 0: its header
};

}  // namespace linktest
