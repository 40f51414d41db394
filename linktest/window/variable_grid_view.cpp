/*
 * Sets up a read-only table and, once setGrid supplies the model, sizes its columns. Grid column 0
 * appears as the vertical header, so grid column n is the view's section n - 1. The corner button
 * between the headers is painted here with the text of grid cell (0, 0), which the table itself
 * would leave blank.
 */
#include "linktest/window/variable_grid_view.h"

#include <QEvent>
#include <QFontInfo>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <array>

#include "platform/fixed_pitch_font.h"

namespace linktest {
namespace {

constexpr int kDefaultColumnWidth = 60;
constexpr int kRowHeight = 22;
// Widths of grid columns 0 to 4 in points of the grid's font.
constexpr std::array<int, linklib::kVariableColumns> kColumnWidthInPoints = {14, 15, 12, 38, 10};

constexpr Qt::Alignment kTextAlignment = Qt::AlignLeft | Qt::AlignVCenter;

}  // namespace

VariableGridView::VariableGridView(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("StrGridRes"));
  setAccessibleName(QStringLiteral("Прочитанные переменные"));
  setAccessibleDescription(
      QStringLiteral("Каждая переменная: номер, значение как число с плавающей точкой, без знака, биты и HEX"));
  setFont(platform::FixedPitchFont());
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setShowGrid(true);
  setWordWrap(false);

  // The header row and column are fixed cells: as high as the other rows,
  // and a click on them selects nothing (columns still resize).
  horizontalHeader()->setDefaultAlignment(kTextAlignment);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
  horizontalHeader()->setFixedHeight(kRowHeight);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setDefaultAlignment(kTextAlignment);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Lowered first so that a larger minimum from the style cannot make the rows taller than
  // kRowHeight.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setSectionsClickable(false);
  verticalHeader()->setHighlightSections(false);
  setCornerButtonEnabled(false);

  // QTableView has no accessor for its corner button, so it is looked up as a direct child. If
  // none is found, corner_ stays null and no painting is taken over.
  corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  if (corner_ != nullptr) corner_->installEventFilter(this);
}

void VariableGridView::setGrid(VariableGrid* grid) {
  grid_ = grid;
  // The model comes before the widths, because the header has no sections to resize without it.
  setModel(grid);
  // QFontInfo reports the size of the font really used, even when the font was set in pixels. At
  // 10 points the row header is 140 pixels wide and the sections after it 150, 120, 380 and 100.
  const int points = QFontInfo(font()).pointSize();
  verticalHeader()->setFixedWidth(points * kColumnWidthInPoints[0]);
  for (int column = 1; column < linklib::kVariableColumns; ++column) {
    horizontalHeader()->resizeSection(column - 1, points * kColumnWidthInPoints[static_cast<std::size_t>(column)]);
  }
}

bool VariableGridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == corner_ && event->type() == QEvent::Paint && grid_ != nullptr) {
    QStyleOptionHeader option;
    option.initFrom(corner_);
    // Disabled only so that a click selects nothing; drawn as the other headers.
    option.state |= QStyle::State_Enabled;
    option.rect = corner_->rect();
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = grid_->Cell(0, 0);
    option.textAlignment = kTextAlignment;
    QStylePainter painter(corner_);
    painter.drawControl(QStyle::CE_Header, option);
    // Stops the button from painting itself over the header just drawn.
    return true;
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace linktest
