/*
 * Puts one strip together from a side column of names and values and a plot with a graph for each
 * line; graphs, name labels and value labels are all created in the order of `lines_`, so one
 * index serves them all. Points, ranges and margins handed in through the setters show at the
 * plot's next replot, while the tracker has a layer of its own and redraws at once. Fold and lock
 * are stored as the checked state of their buttons, so a click and a setter take the same path and
 * end in the same signal. The strip never moves itself: it emits a request.
 */
#include "ctljournal/window/strip_view.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include "widgets/controls.h"

namespace ctljournal {
namespace {

// The layer the tracker is drawn on: replotted alone as it moves.
const QString kTrackerLayer = QStringLiteral("tracker");
// Room between the axis and its tick labels, and around a strip's plot.
constexpr int kTickLabelPadding = 4;
constexpr int kPlotMargin = 2;
// The fold and lock buttons: no taller than a line of text.
constexpr int kButtonSize = 14;
// A line sample beside a name in a picture, and the room between them.
constexpr int kSampleLength = 18;
constexpr int kSampleGap = 6;

// Both parts are filled in by one `arg` call, so a "%2" inside a name stays as it is. "Pressure"
// with unit "bar" gives "Pressure, bar".
QString lineName(const StripLine& line) {
  return line.unit.isEmpty() ? line.name : QStringLiteral("%1, %2").arg(line.name, line.unit);
}

}  // namespace

// A font sized in pixels reports a point size of -1 and is returned unchanged. Otherwise 9 points
// become 8, and 6.5 become 6, the floor.
QFont tickLabelFont(const QFont& font) {
  QFont smaller = font;
  if (smaller.pointSizeF() > 0) smaller.setPointSizeF(std::max(6.0, smaller.pointSizeF() - 1));
  return smaller;
}

// Zero width lets a layout squeeze the label to nothing; the height still comes from QLabel, so a
// row keeps its line of text.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const { return {0, QLabel::sizeHint().height()}; }

// Replaces QLabel's own drawing, so the text is drawn as plain characters, cut at each paint to
// the present width. `text()` keeps the full string.
void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const QRect area = contentsRect();
  painter.drawText(area, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

// The parameter `lines` has been moved from by the time the body runs, so everything below reads
// `lines_`.
StripView::StripView(std::vector<StripLine> lines, bool normalised, QWidget* parent)
    : QWidget(parent), lines_(std::move(lines)), normalised_(normalised) {
  QStringList names;
  for (const StripLine& line : lines_) names << lineName(line);
  setObjectName(QStringLiteral("Strip"));
  setAccessibleName(QStringLiteral("Полоса: %1").arg(names.join(QStringLiteral("; "))));

  plot_ = widgets::named(new QCustomPlot(this), "PlotStrip",
                         QStringLiteral("Линии переменных во времени. Рамка мышью увеличивает, колесо и клавиши +/− "
                                        "меняют масштаб времени, стрелки и перетаскивание с Shift сдвигают, "
                                        "Backspace возвращает прежний масштаб, Home показывает весь журнал"));
  plot_->setAccessibleName(accessibleName());
  plot_->setFocusPolicy(Qt::StrongFocus);
  // An explicit minimum overrides the one QCustomPlot derives from its layout, so the strip can be
  // made very low.
  plot_->setMinimumHeight(1);
  plot_->setInteractions({});
  plot_->setNoAntialiasingOnDrag(true);
  plot_->setAutoAddPlottableToLegend(false);
  QCPAxisRect* rect = plot_->axisRect();
  // With automatic margins each plot would start where its own labels end, and the strips' times
  // would not line up. The left margin of 40 holds until `setValueAxisWidth` replaces it.
  rect->setAutoMargins(QCP::msNone);
  rect->setMargins(QMargins(40, kPlotMargin, kStripRightMargin, kPlotMargin));
  rect->setMinimumSize(0, 0);
  // The labels are off, but the ticker still matters: it places the vertical grid lines at round
  // dates and times.
  plot_->xAxis->setTickLabels(false);
  plot_->xAxis->setTicker(QSharedPointer<QCPAxisTickerDateTime>::create());
  plot_->yAxis->setTickLabelPadding(kTickLabelPadding);
  plot_->yAxis->setTickLabelFont(tickLabelFont(font()));
  plot_->yAxis->ticker()->setTickCount(3);
  plot_->yAxis->setNumberFormat(QStringLiteral("gb"));
  plot_->yAxis->setNumberPrecision(6);
  plot_->yAxis->setSubTicks(false);
  plot_->xAxis->setSubTicks(false);
  plot_->xAxis->grid()->setPen(QPen(QColor(220, 220, 220), 0, Qt::DotLine));
  plot_->yAxis->grid()->setPen(QPen(QColor(220, 220, 220), 0, Qt::DotLine));
  // The extra 0.05 at each end keeps lines at exactly 0 or 1 off the plot's edge.
  if (normalised_) plot_->yAxis->setRange(-0.05, 1.05);

  // Graph i must belong to `lines_[i]`, since `setPoints` finds its graph by that index.
  for (const StripLine& line : lines_) {
    QCPGraph* graph = plot_->addGraph();
    graph->setName(lineName(line));
    // One pixel wide without antialiasing: a pixel column's smallest and
    // largest value make a vertical stroke, which wider or smoothed lines
    // would fill as a polygon, slowly.
    graph->setPen(QPen(line.colour, 1));
    graph->setAntialiased(false);
    graph->setAdaptiveSampling(false);  // the points are reduced to the width already
    graph->setLineStyle(line.steps ? QCPGraph::lsStepLeft : QCPGraph::lsLine);
  }
  plot_->addLayer(kTrackerLayer, plot_->layer(QStringLiteral("main")), QCustomPlot::limAbove);
  // Only a buffered layer can be replotted by itself; in the default mode `setTracker` would
  // redraw the graphs at every move.
  plot_->layer(kTrackerLayer)->setMode(QCPLayer::lmBuffered);
  tracker_ = new QCPItemStraightLine(plot_);
  tracker_->setLayer(kTrackerLayer);
  tracker_->setPen(QPen(QColor(60, 60, 60), 1, Qt::DashLine));
  tracker_->setClipToAxisRect(true);
  // Y is a share of the plot's height, 0 at the top and 1 at the bottom, so the tracker spans the
  // strip whatever the value range. X stays in seconds.
  tracker_->point1->setTypeY(QCPItemPosition::ptAxisRectRatio);
  tracker_->point2->setTypeY(QCPItemPosition::ptAxisRectRatio);
  tracker_->point1->setCoords(0, 0);
  tracker_->point2->setCoords(0, 1);
  tracker_->setVisible(false);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildSide());
  layout->addWidget(plot_, 1);

  auto action = [this](const char* name, const QString& text, const QKeySequence& keys, int delta) {
    auto* made = new QAction(text, this);
    made->setObjectName(QString::fromLatin1(name));
    made->setToolTip(text);
    made->setShortcut(keys);
    // Every strip has the same two shortcuts; limiting them to the strip holding the focus, itself
    // or in a child, keeps them from being ambiguous.
    made->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(made, &QAction::triggered, this, [this, delta] { emit moveRequested(delta); });
    addAction(made);
  };
  action("ActStripUp", QStringLiteral("Переместить полосу выше"), QKeySequence(Qt::ALT | Qt::Key_Up), -1);
  action("ActStripDown", QStringLiteral("Переместить полосу ниже"), QKeySequence(Qt::ALT | Qt::Key_Down), 1);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The first name shares the row of the buttons, its value comes below, then each further name and
// value. Two lines thus make four rows.
QWidget* StripView::buildSide() {
  side_ = new QWidget(this);
  side_->setObjectName(QStringLiteral("PnlStripSide"));
  auto* column = new QVBoxLayout(side_);
  column->setContentsMargins(2, 0, 2, 0);
  column->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setSpacing(1);
  BtnFold = widgets::named(new QToolButton(side_), "BtnFold", QStringLiteral("Свернуть или развернуть полосу"));
  BtnFold->setAccessibleName(QStringLiteral("Свернуть полосу"));
  BtnFold->setArrowType(Qt::DownArrow);
  BtnFold->setCheckable(true);
  BtnFold->setAutoRaise(true);
  BtnFold->setFixedSize(kButtonSize, kButtonSize);
  connect(BtnFold, &QToolButton::toggled, this, [this](bool folded) {
    BtnFold->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    plot_->setVisible(!folded);
    for (ElidedLabel* value : values_) value->setVisible(!folded);
    // Folded, a strip is only its names; the others take its room.
    side_->layout()->activate();
    // The layout is activated first so that the size hint already leaves out the values just
    // hidden. Unfolding lifts the limit again.
    setMaximumHeight(folded ? side_->minimumSizeHint().height() : QWIDGETSIZE_MAX);
    emit foldChanged();
  });
  BtnLockY = widgets::named(new QToolButton(side_), "BtnLockY",
                            QStringLiteral("Закрепить шкалу значений: она не следует за видимым временем"));
  BtnLockY->setAccessibleName(QStringLiteral("Закрепить шкалу"));
  BtnLockY->setText(QStringLiteral("Y"));
  BtnLockY->setCheckable(true);
  BtnLockY->setAutoRaise(true);
  BtnLockY->setFixedSize(kButtonSize, kButtonSize);
  BtnLockY->setEnabled(!normalised_);
  connect(BtnLockY, &QToolButton::toggled, this, [this] { emit lockChanged(); });
  top->addWidget(BtnFold);
  top->addWidget(BtnLockY);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const StripLine& line = lines_[i];
    auto* name = new ElidedLabel(lineName(line), side_);
    name->setObjectName(QStringLiteral("StTxtStripName"));
    // Plain text keeps QLabel's height hint in agreement with `paintEvent`, which does not
    // interpret markup.
    name->setTextFormat(Qt::PlainText);
    name->setToolTip(line.name);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, line.colour);
    name->setPalette(palette);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* value = new ElidedLabel(side_);
    value->setObjectName(QStringLiteral("StTxtStripValue"));
    value->setTextFormat(Qt::PlainText);
    value->setAccessibleDescription(QStringLiteral("Значение «%1» у линии-указателя").arg(line.name));
    names_.push_back(name);
    values_.push_back(value);
    if (i == 0) {
      top->addWidget(name, 1);
      column->addLayout(top);
    } else {
      column->addWidget(name);
    }
    column->addWidget(value);
  }
  // The loop adds the button row along with the first name, so a strip without lines has to add it
  // here.
  if (lines_.empty()) column->addLayout(top);
  column->addStretch(1);
  side_->setFixedWidth(kStripSideWidth);
  return side_;
}

// The final `true` tells the graph that the points are sorted already, so `seconds` must ascend.
// `line` must be an index into `lines_`.
void StripView::setPoints(std::size_t line, const QList<double>& seconds, const QList<double>& values) {
  plot_->graph(static_cast<int>(line))->setData(seconds, values, true);
}

void StripView::setTimeRange(double from, double to) { plot_->xAxis->setRange(from, to); }

void StripView::setValueRange(double lower, double upper) { plot_->yAxis->setRange(lower, upper); }

// A normalised strip counts as locked though its button is disabled and may be unchecked, so a
// caller that respects this leaves the fixed scale alone.
bool StripView::yLocked() const { return BtnLockY->isChecked() || normalised_; }

// `lockChanged` follows only when the state really changes; `setFolded` and `foldChanged` behave
// alike.
void StripView::setYLocked(bool locked) { BtnLockY->setChecked(locked); }

bool StripView::folded() const { return BtnFold->isChecked(); }

void StripView::setFolded(bool folded) { BtnFold->setChecked(folded); }

void StripView::fitValueTicks() {
  // A label for about every two and a half lines of text of the plot's height, two at least.
  const int lines = plot_->axisRect()->height() * 2 / (5 * QFontMetrics(plot_->yAxis->tickLabelFont()).height());
  // With text 12 pixels high, a plot of 200 gives 400 / 60 = 6, cut to 5; one of 40 gives 1,
  // raised to 2.
  plot_->yAxis->ticker()->setTickCount(std::clamp(lines, 2, 5));
}

// Asks the ticker for the labels of the present range and measures the widest. Range and tick
// count both change the labels, so `setValueRange` and `fitValueTicks` belong before this.
int StripView::valueAxisWidth() const {
  QVector<double> ticks;
  QVector<QString> labels;
  QCPAxis* axis = plot_->yAxis;
  axis->ticker()->generate(axis->range(), plot_->locale(), QLatin1Char('g'), axis->numberPrecision(), ticks, nullptr,
                           &labels);
  const QFontMetrics metrics(axis->tickLabelFont());
  int widest = 0;
  for (const QString& label : labels) widest = std::max(widest, metrics.horizontalAdvance(label));
  // One padding lies between axis and label, the other outside the label. A widest label of 30
  // pixels with no outward tick needs 30 + 4 + 0 + 4 = 38.
  return widest + axis->tickLabelPadding() + axis->tickLengthOut() + kTickLabelPadding;
}

void StripView::setValueAxisWidth(int width) {
  QCPAxisRect* rect = plot_->axisRect();
  rect->setMargins(QMargins(width, kPlotMargin, kStripRightMargin, kPlotMargin));
}

// Without `seconds` the line is hidden and the value texts are emptied.
void StripView::setTracker(std::optional<double> seconds, const QStringList& values, bool far) {
  tracker_->setVisible(seconds.has_value());
  if (seconds) {
    tracker_->point1->setCoords(*seconds, 0);
    tracker_->point2->setCoords(*seconds, 1);
  }
  for (std::size_t i = 0; i < values_.size(); ++i) {
    // `value` returns an empty string past the end, so a list shorter than the lines leaves the
    // remaining labels blank.
    values_[i]->setText(seconds ? values.value(static_cast<qsizetype>(i)) : QString());
    // Values of a record far from the tracker are greyed.
    QPalette palette = values_[i]->palette();
    // The normal colour is taken from the side panel, because the label's own palette may still
    // hold the grey of an earlier call.
    palette.setColor(QPalette::WindowText, far ? QColor(150, 150, 150) : side_->palette().color(QPalette::WindowText));
    values_[i]->setPalette(palette);
  }
  plot_->layer(kTrackerLayer)->replot();
}

// The full texts, even where the labels show them cut.
QStringList StripView::valueTexts() const {
  QStringList texts;
  for (const ElidedLabel* value : values_) texts << value->text();
  return texts;
}

void StripView::render(QCPPainter& painter, const QRect& area, int sideWidth) {
  // The names with a sample of their line, then the plot beside them.
  const QFontMetrics metrics(painter.font());
  // `y` is a text baseline. With the area's top at 0 and an ascent of 12 it starts at 14, and the
  // sample line is drawn at 14 - 6 + 1 = 9, about the middle of the letters.
  int y = area.top() + metrics.ascent() + 2;
  for (const StripLine& line : lines_) {
    painter.setPen(QPen(line.colour, 2));
    const int middle = y - metrics.ascent() / 2 + 1;
    painter.drawLine(QLineF(area.left() + 4, middle, area.left() + 4 + kSampleLength, middle));
    painter.setPen(Qt::black);
    const int textLeft = area.left() + 4 + kSampleLength + kSampleGap;
    painter.drawText(textLeft, y,
                     metrics.elidedText(lineName(line), Qt::ElideRight, sideWidth - (textLeft - area.left())));
    y += metrics.lineSpacing();
  }
  // The picture is drawn from the same plot as the screen, so the tracker is hidden for the
  // drawing and then put back as it was.
  const bool trackerShown = tracker_->visible();
  tracker_->setVisible(false);
  painter.save();
  // The plot draws from the origin, so the origin is moved to the right of the names; the restore
  // undoes this for the caller's next drawing.
  painter.translate(area.left() + sideWidth, area.top());
  plot_->toPainter(&painter, area.width() - sideWidth, area.height());
  painter.restore();
  tracker_->setVisible(trackerShown);
}

}  // namespace ctljournal
