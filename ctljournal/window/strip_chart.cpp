/*
 * Shows strips of variables over one common time axis and turns the mouse, the wheel and the keys
 * into changes of the visible time range. User changes go through changeRange, which keeps the
 * zoom-back history and calls refresh; refresh hands the range to the strips, fetches their points
 * anew and fits the unlocked value axes, and alignValueAxes then lines the plots up with the time
 * axis. Input arrives through an event filter set on each strip's plot. The tracker line has its
 * own path, moveTracker, which leaves the range alone. setJournal comes before setStrips, since it
 * empties the chart.
 */
#include "ctljournal/window/strip_chart.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

#include "ctljournal/core/records_model.h"
#include "widgets/controls.h"

namespace ctljournal {
namespace {

// The plot's x is in seconds, as its date-time ticker counts; the timeline in milliseconds.
constexpr double kMillisecondsPerSecond = 1000.0;
// One key press pans by this share of the visible range, or zooms by this
// factor; a wheel's notch zooms by the same.
constexpr double kPanShare = 0.1;
constexpr double kZoomFactor = 1.25;
// Qt gives wheel angles in eighths of a degree, and a usual notch is 15 degrees: 15 * 8 = 120.
constexpr int kWheelNotch = 120;
// A drawn box narrower or lower than this is a click, not a zoom.
constexpr int kSmallestBox = 4;
// The time axis: its tick labels take two lines.
constexpr int kTimeLabelLines = 2;
// The whole journal is shown with this share of room each side.
constexpr double kWholeRangeMargin = 0.01;
// The longest zoom-back history kept.
constexpr std::size_t kHistoryKept = 100;

// `record` counts from zero and the text from one: record 0 of 50 reads as 1 of 50.
QString recordOfText(std::size_t record, std::size_t count) {
  return QStringLiteral("Запись %1 из %2").arg(record + 1).arg(count);
}

}  // namespace

// Puts the scrolling strips above a fixed row that holds the tracker's texts on the left and the
// time axis on the right.
StripChart::StripChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ChartStrips"));
  // Made without a parent: the scroll area takes ownership in setWidget below.
  SplStrips = widgets::named(new QSplitter(Qt::Vertical), "SplStrips",
                             QStringLiteral("Полосы переменных: границу между полосами можно перетащить"));
  SplStrips->setChildrenCollapsible(false);
  SplStrips->setHandleWidth(2);
  ScrStrips = widgets::named(new QScrollArea(this), "ScrStrips", QStringLiteral("Полосы переменных"));
  // The scroll area stretches the splitter to its own size, so scrolling starts when the strips'
  // minimum heights no longer fit.
  ScrStrips->setWidgetResizable(true);
  ScrStrips->setFrameShape(QFrame::NoFrame);
  ScrStrips->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrStrips->setWidget(SplStrips);
  // The strips never ask the window for room: what does not fit scrolls.
  ScrStrips->setMinimumSize(0, 0);
  ScrStrips->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

  auto* cursor = new QWidget(this);
  // The same width is kept free left of the axis in render, so screen and picture agree.
  cursor->setFixedWidth(kStripSideWidth);
  auto* cursorColumn = new QVBoxLayout(cursor);
  cursorColumn->setContentsMargins(2, 0, 2, 0);
  cursorColumn->setSpacing(0);
  auto label = [cursor, cursorColumn](const char* name, const QString& description) {
    auto* made = new ElidedLabel(cursor);
    made->setObjectName(QString::fromLatin1(name));
    made->setTextFormat(Qt::PlainText);
    made->setAccessibleDescription(description);
    cursorColumn->addWidget(made);
    return made;
  };
  StTxtCursorRecord = label("StTxtCursorRecord", QStringLiteral("Номер записи у линии-указателя"));
  StTxtCursorTime = label("StTxtCursorTime", QStringLiteral("Время записи у линии-указателя"));
  StTxtCursorGap =
      label("StTxtCursorGap", QStringLiteral("Как далеко от указателя ближайшая запись, когда рядом записей нет"));
  QPalette warning = StTxtCursorGap->palette();
  warning.setColor(QPalette::WindowText, QColor(160, 0, 0));
  StTxtCursorGap->setPalette(warning);
  cursorColumn->addStretch(1);

  PlotTimeAxis = widgets::named(new QCustomPlot(this), "PlotTimeAxis", QStringLiteral("Общая ось времени полос"));
  PlotTimeAxis->setAccessibleName(QStringLiteral("Ось времени"));
  PlotTimeAxis->yAxis->setVisible(false);
  PlotTimeAxis->xAxis->setSubTicks(false);
  PlotTimeAxis->xAxis->setTickLabelPadding(4);
  PlotTimeAxis->xAxis->setTickLabelFont(tickLabelFont(font()));
  PlotTimeAxis->xAxis->grid()->setVisible(false);
  auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
  // UTC shows the stored times as they are; local time would shift the labels by the zone of the
  // computer.
  ticker->setDateTimeSpec(Qt::UTC);
  PlotTimeAxis->xAxis->setTicker(ticker);
  PlotTimeAxis->setLocale(locale_);
  QCPAxisRect* axisRect = PlotTimeAxis->axisRect();
  // Automatic margins would overwrite the ones set by hand here and in alignValueAxes.
  axisRect->setAutoMargins(QCP::msNone);
  axisRect->setMinimumSize(0, 0);
  // With a line spacing of 15 pixels this gives 15 * 2 + 12 = 42.
  const int axisHeight = QFontMetrics(PlotTimeAxis->xAxis->tickLabelFont()).lineSpacing() * kTimeLabelLines + 12;
  PlotTimeAxis->setFixedHeight(axisHeight);
  // The bottom margin takes all the height but one pixel, so the plot area shrinks to a line and
  // the labels get the rest.
  axisRect->setMargins(QMargins(0, 0, kStripRightMargin, axisHeight - 1));
  PlotTimeAxis->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  bottom->addWidget(cursor);
  bottom->addWidget(PlotTimeAxis, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ScrStrips, 1);
  layout->addLayout(bottom);
  cursor->setFixedHeight(axisHeight);
  // Set up last, because the filter answers the bar's show and hide with alignValueAxes, which
  // needs PlotTimeAxis and its margins.
  ScrStrips->verticalScrollBar()->installEventFilter(this);
}

// Keeps the two pointers without copying what they point to, so both must stay valid until the
// next call replaces them. Null is allowed: refresh then gives the strips no points and
// moveTracker clears its texts. The visible range stays as it was; showWholeRange moves it to the
// new journal.
void StripChart::setJournal(const zarven::JournalReader* journal, const Timeline* timeline, ValuesOf valuesOf) {
  journal_ = journal;
  timeline_ = timeline;
  valuesOf_ = std::move(valuesOf);
  // Forgotten before setStrips, which would otherwise put the tracker back at a time from the
  // former journal.
  tracker_.reset();
  history_.clear();
  lastChange_.reset();
  setStrips({}, false, false);
}

// Strips made later take the locale from locale_ in setStrips; refresh is needed for the decimal
// sign in the time labels.
void StripChart::setNumberLocale(const QLocale& locale) {
  locale_ = locale;
  PlotTimeAxis->setLocale(locale);
  for (StripView* strip : strips()) strip->plot()->setLocale(locale);
  refresh();
}

// Deletes the strips and builds new ones, even for unchanged variables; what is to be kept is
// noted first and applied again afterwards.
void StripChart::setStrips(const std::vector<std::vector<StripLine>>& strips, bool normalised, bool keepArrangement) {
  // Kept, a strip that shows the same variables as before keeps its place,
  // its fold and its locked Y; strips new to the chart come after them.
  struct Kept {
    // Compared in order, so a strip of variables 3 and 5 does not match one of 5 and 3.
    std::vector<std::size_t> variables;
    bool folded = false;
    std::optional<QCPRange> lockedY;
  };
  auto variablesOf = [](const std::vector<StripLine>& lines) {
    std::vector<std::size_t> variables;
    for (const StripLine& line : lines) variables.push_back(line.variable);
    return variables;
  };
  std::vector<Kept> before;
  // strips() returns a list of its own, so deleting the strips inside the loop does not disturb
  // it.
  for (StripView* strip : this->strips()) {
    if (keepArrangement) {
      before.push_back(
          {variablesOf(strip->lines()), strip->folded(),
           strip->yLocked() && !strip->normalised() ? std::optional(strip->plot()->yAxis->range()) : std::nullopt});
    }
    strip->plot()->removeEventFilter(this);
    delete strip;
  }
  // Holds pointers into `strips` and `before`, so neither may change until the new strips are
  // built. With A, B, C shown and C, D, A asked for, the order becomes A, C, D.
  std::vector<std::pair<const std::vector<StripLine>*, const Kept*>> order;
  for (const Kept& kept : before) {
    for (const std::vector<StripLine>& lines : strips) {
      if (variablesOf(lines) == kept.variables) order.emplace_back(&lines, &kept);
    }
  }
  for (const std::vector<StripLine>& lines : strips) {
    if (std::none_of(before.begin(), before.end(),
                     [&](const Kept& kept) { return kept.variables == variablesOf(lines); })) {
      order.emplace_back(&lines, nullptr);
    }
  }
  for (const auto& [lines, kept] : order) {
    auto* strip = new StripView(*lines, normalised, SplStrips);
    strip->plot()->setLocale(locale_);
    strip->plot()->installEventFilter(this);
    // Normalised strips get neither fold nor lock back: a range in the variable's own units would
    // mean nothing on their scale.
    if (kept != nullptr && !normalised) {
      strip->setFolded(kept->folded);
      // Locked before the range is set, so that the refresh at the end leaves the restored values
      // alone. The signals are connected later, so restoring does not set off a refresh halfway
      // through the build.
      if (kept->lockedY) {
        strip->setYLocked(true);
        strip->setValueRange(kept->lockedY->lower, kept->lockedY->upper);
      }
    }
    connect(strip, &StripView::moveRequested, this, [this, strip](int delta) { moveStrip(strip, delta); });
    // Unlocking has to fit Y to the visible values again, which takes a full refresh; folding
    // changes no points, so aligning is enough.
    connect(strip, &StripView::lockChanged, this, &StripChart::refresh);
    connect(strip, &StripView::foldChanged, this, [this] { alignValueAxes(); });
    SplStrips->addWidget(strip);
  }
  // The strips share the height.
  SplStrips->setSizes(QList<int>(SplStrips->count(), 1000));
  refresh();
  // The new strips have not been given a tracker yet, so it is set again at its last time.
  if (tracker_) moveTracker(*tracker_);
}

// Lists the strips from top to bottom as the splitter holds them, so a strip moved by the user is
// found at its new place here and in render.
std::vector<StripView*> StripChart::strips() const {
  std::vector<StripView*> shown;
  // A strip being destroyed is still the splitter's widget while its plot
  // dies and sends its last events here: it is no strip any more.
  for (int i = 0; i < SplStrips->count(); ++i) {
    if (auto* strip = qobject_cast<StripView*>(SplStrips->widget(i))) shown.push_back(strip);
  }
  return shown;
}

std::pair<double, double> StripChart::visibleRange() const { return range_; }

void StripChart::setVisibleRange(double from, double to) { changeRange(from, to, Change::Jump); }

// Does nothing when there is no timeline or it has no span.
void StripChart::showWholeRange() {
  const auto span = timeline_ != nullptr ? timeline_->span() : std::nullopt;
  if (!span) return;
  // A journal of one moment still gets a second to show.
  const double from = span->first / kMillisecondsPerSecond;
  const double to = std::max(span->second / kMillisecondsPerSecond, from + 1);
  // A journal of 100 seconds gets 1 second of room on each side.
  const double margin = (to - from) * kWholeRangeMargin;
  changeRange(from - margin, to + margin, Change::Jump);
}

// Sets range_ directly, because changeRange would put the range being left into the history and
// the next call would return to it. False means the history is empty.
bool StripChart::zoomBack() {
  if (history_.empty()) return false;
  const auto [from, to] = history_.back();
  history_.pop_back();
  range_ = {from, to};
  // Marked as a jump so that a wheel or key step made next saves the range just restored.
  lastChange_ = Change::Jump;
  refresh();
  return true;
}

// A jump always saves the range it leaves; a run of steps saves only the one before its first
// step. Three wheel notches from 0–100 therefore store 0–100 once, and one zoomBack undoes all
// three.
void StripChart::changeRange(double from, double to, Change change) {
  // Written as a negated comparison so that NaN is refused too, along with empty and reversed
  // ranges; a refused change leaves range and history untouched.
  if (!(to > from) || !std::isfinite(from) || !std::isfinite(to)) return;
  if (change == Change::Jump || lastChange_ != Change::Step) {
    history_.push_back(range_);
    if (history_.size() > kHistoryKept) history_.erase(history_.begin());
  }
  lastChange_ = change;
  range_ = {from, to};
  refresh();
}

// Keeps `centre` at its place on the screen by scaling both sides alike. Range 0–100 zoomed by
// 1.25 about 20 becomes 4–84, and 20 is still a fifth of the way in. A factor below 1 widens the
// range.
void StripChart::zoomBy(double factor, std::optional<double> centre) {
  const auto [from, to] = range_;
  const double at = centre.value_or((from + to) / 2);
  changeRange(at - (at - from) / factor, at + (to - at) / factor, Change::Step);
}

// A negative share moves to earlier times: 0.1 of the range 0–50 gives 5–55.
void StripChart::panBy(double share) {
  const double shift = (range_.second - range_.first) * share;
  changeRange(range_.first + shift, range_.second + shift, Change::Step);
}

// Brings all that is drawn in line with range_ and may be called when the range has not changed,
// as after a resize. It ends with visibleRangeChanged, so a slot that sets the range comes back
// here.
void StripChart::refresh() {
  const auto [from, to] = range_;
  updateTimeFormat();
  PlotTimeAxis->xAxis->setRange(from, to);
  for (StripView* strip : strips()) {
    strip->setTimeRange(from, to);
    QCPAxisRect* rect = strip->plot()->axisRect();
    // The points are thinned to the pixel columns of the plot area: 600 wide with margins of 50
    // and 10 gives 540. The lower bound of 1 covers a plot with no room yet.
    const int columns = std::max(1, strip->plot()->width() - rect->margins().left() - rect->margins().right());
    std::optional<ValueRange> visible;
    for (std::size_t line = 0; line < strip->lines().size(); ++line) {
      if (!journal_ || !timeline_) {
        strip->setPoints(line, {}, {});
        continue;
      }
      const PlotValues& values = valuesOf_(strip->lines()[line].variable);
      SeriesPoints points = decimatedSeries(*timeline_, values, from * kMillisecondsPerSecond,
                                            to * kMillisecondsPerSecond, columns, strip->normalised());
      // The series was asked for in milliseconds; the plot needs seconds.
      for (double& x : points.x) x /= kMillisecondsPerSecond;
      strip->setPoints(line, points.x, points.y);
      if (points.visible) {
        // Lines in one strip share its Y, so their ranges are joined: 2–5 and 4–9 give 2–9. A line
        // with nothing visible adds nothing.
        visible = visible ? ValueRange{std::min(visible->min, points.visible->min),
                                       std::max(visible->max, points.visible->max)}
                          : points.visible;
      }
    }
    // Y follows what is visible, unless the user has locked it.
    strip->fitValueTicks();
    if (!strip->yLocked()) {
      // With no visible value there is no range to pad, so the axis shows 0 to 1.
      const ValueRange shown = visible ? paddedRange(*visible) : ValueRange{0, 1};
      strip->setValueRange(shown.min, shown.max);
    }
  }
  alignValueAxes();
  emit visibleRangeChanged();
}

// Takes two passes, as the widest value axis is known only after all strips are asked: widths 42,
// 58 and 50 all become 58. Equal margins put the same time at the same x in each strip.
void StripChart::alignValueAxes() {
  int width = 0;
  for (StripView* strip : strips()) width = std::max(width, strip->valueAxisWidth());
  for (StripView* strip : strips()) {
    strip->setValueAxisWidth(width);
    // Queued replots merge, so several calls in a row still paint once.
    strip->plot()->replot(QCustomPlot::rpQueuedReplot);
  }
  // The time axis lines up with the strips' plots, a scroll bar's width to the right of theirs when they scroll.
  const QScrollBar* bar = ScrStrips->verticalScrollBar();
  const int scrollBar = bar->isVisible() ? bar->width() : 0;
  QCPAxisRect* rect = PlotTimeAxis->axisRect();
  rect->setMargins(QMargins(width, 0, kStripRightMargin + scrollBar, rect->margins().bottom()));
  PlotTimeAxis->replot(QCustomPlot::rpQueuedReplot);
}

void StripChart::updateTimeFormat() {
  // Labels as fine as the range: dates for days, milliseconds for seconds.
  const double span = range_.second - range_.first;
  const QString decimal = locale_.decimalPoint();
  QString format = QStringLiteral("HH:mm:ss\ndd.MM.yyyy");
  // Limits are in seconds, 86400 to a day. From 10 seconds up to and including three days the
  // first format stays.
  if (span > 3 * 86400) format = QStringLiteral("dd.MM.yyyy\nHH:mm");
  // The quotes make the decimal sign literal text in the date format.
  if (span < 10) format = QStringLiteral("HH:mm:ss'%1'zzz\ndd.MM.yyyy").arg(decimal);
  // The cast relies on the constructor having installed a date-time ticker.
  auto* ticker = static_cast<QCPAxisTickerDateTime*>(PlotTimeAxis->xAxis->ticker().data());
  ticker->setDateTimeFormat(format);
}

// Moves by `delta` places, negative being up, and stops at the ends.
void StripChart::moveStrip(StripView* strip, int delta) {
  const int at = SplStrips->indexOf(strip);
  const int to = std::clamp(at + delta, 0, SplStrips->count() - 1);
  if (at < 0 || to == at) return;
  const QList<int> sizes = SplStrips->sizes();
  QList<int> moved = sizes;
  // Heights travel with their strips: 300, 200, 100 with the first strip moved to the end become
  // 200, 100, 300.
  moved.move(at, to);
  SplStrips->insertWidget(to, strip);
  SplStrips->setSizes(moved);
  // Keys reach the chart through the plot that has focus, so they go on acting on the moved strip.
  strip->plot()->setFocus();
}

// Draws the line at the time asked for, while the values and texts come from the record that
// trackerPlace finds for it. The time is remembered even when no record is found, so setStrips can
// apply it again.
void StripChart::moveTracker(double seconds) {
  tracker_ = seconds;
  std::optional<TrackerPlace> place;
  if (journal_ != nullptr && timeline_ != nullptr) place = trackerPlace(*timeline_, seconds * kMillisecondsPerSecond);
  for (StripView* strip : strips()) {
    QStringList values;
    if (place) {
      for (const StripLine& line : strip->lines()) {
        const QString unit = line.unit.isEmpty() ? QString() : u' ' + line.unit;
        values << QStringLiteral("= %1%2").arg(valueText(journal_->value(place->record, line.variable), locale_), unit);
      }
    }
    strip->setTracker(place ? std::optional(seconds) : std::nullopt, values, place && place->far);
  }
  if (!place) {
    StTxtCursorRecord->clear();
    StTxtCursorTime->clear();
    StTxtCursorGap->clear();
    return;
  }
  StTxtCursorRecord->setText(recordOfText(place->record, journal_->recordCount()));
  StTxtCursorTime->setText(recordTimeText(journal_->time(place->record), locale_));
  // Short enough for its column: the sign says on which side the record lies.
  const QString distance = spanText(place->distance, locale_);
  // A positive distance means that the record lies later than the line.
  StTxtCursorGap->setText(
      place->far ? QStringLiteral("Разрыв: запись %1%2").arg(place->distance > 0 ? u'+' : u'\u2212').arg(distance)
                 : QString());
  StTxtCursorGap->setToolTip(
      place->far ? QStringLiteral("Здесь записей нет: ближайшая запись на %1 %2 указателя")
                       .arg(distance, place->distance > 0 ? QStringLiteral("позже") : QStringLiteral("раньше"))
                 : QString());
}

QStringList StripChart::trackerTexts() const {
  return {StTxtCursorRecord->text(), StTxtCursorTime->text(), StTxtCursorGap->text()};
}

// Returns null for a plot whose strip is already being destroyed, and eventFilter then leaves its
// events alone.
StripView* StripChart::stripOf(const QCustomPlot* plot) const {
  for (StripView* strip : strips()) {
    if (strip->plot() == plot) return strip;
  }
  return nullptr;
}

bool StripChart::eventFilter(QObject* watched, QEvent* event) {
  // The bar's coming or going changes the width of the strips' plots, so the time axis needs a new
  // right margin.
  if (watched == ScrStrips->verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    alignValueAxes();
    return false;
  }
  if (auto* plot = qobject_cast<QCustomPlot*>(watched); plot != nullptr && stripOf(plot) != nullptr) {
    return plotEvent(plot, event);
  }
  return QWidget::eventFilter(watched, event);
}

// True keeps the event from the plot, false lets the plot handle it as well.
bool StripChart::plotEvent(QCustomPlot* plot, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize: {
      // A new width needs new points: once for all the strips resized
      // together, when the layout has settled.
      if (!refreshQueued_) {
        refreshQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              // Cleared before the refresh, so a resize that it causes can queue another one.
              refreshQueued_ = false;
              refresh();
            },
            Qt::QueuedConnection);
      }
      return false;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->position().toPoint();
      if (mouse->button() == Qt::MiddleButton ||
          (mouse->button() == Qt::LeftButton && mouse->modifiers().testFlag(Qt::ShiftModifier))) {
        // A set panAt_ marks a pan in progress; it holds the time under the mouse, not a pixel.
        panAt_ = plot->xAxis->pixelToCoord(at.x());
        // Starts a new run of steps, so the drag saves its starting range even right after a wheel
        // zoom.
        lastChange_.reset();
        return true;
      }
      if (mouse->button() == Qt::LeftButton) {
        boxPlot_ = plot;
        boxOrigin_ = at;
        // The rubber band is a child of one plot, so a drag in another strip needs a new one.
        if (box_ == nullptr || box_->parent() != plot) {
          delete box_;
          box_ = new QRubberBand(QRubberBand::Rectangle, plot);
        }
        box_->setGeometry(QRect(at, QSize()));
        box_->show();
        return true;
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->position().toPoint();
      moveTracker(plot->xAxis->pixelToCoord(at.x()));
      if (panAt_) {
        // The time pressed on stays under the mouse.
        const double shift = *panAt_ - plot->xAxis->pixelToCoord(at.x());
        changeRange(range_.first + shift, range_.second + shift, Change::Step);
      } else if (boxPlot_ == plot && box_ != nullptr && box_->isVisible()) {
        box_->setGeometry(QRect(boxOrigin_, at).normalized());
      }
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (panAt_) {
        panAt_.reset();
        return true;
      }
      if (boxPlot_ != plot || box_ == nullptr || !box_->isVisible()) return false;
      box_->hide();
      boxPlot_ = nullptr;
      const QRect drawn = QRect(boxOrigin_, mouse->position().toPoint()).normalized();
      // QRect counts both corner pixels: a drag from x 100 to 102 is 3 wide and does nothing, one
      // to 103 is 4 wide and zooms.
      if (drawn.width() < kSmallestBox) return true;
      // The box's time for every strip; its values for its own strip, which then keeps them.
      if (drawn.height() >= kSmallestBox) {
        StripView* strip = stripOf(plot);
        if (!strip->normalised()) {
          // Locked before changeRange, whose refresh would otherwise fit Y again. Pixels grow
          // downwards, so the bottom edge gives the lower value. The history holds times only, so
          // zoomBack leaves these values in place.
          strip->setYLocked(true);
          strip->setValueRange(plot->yAxis->pixelToCoord(drawn.bottom()), plot->yAxis->pixelToCoord(drawn.top()));
        }
      }
      changeRange(plot->xAxis->pixelToCoord(drawn.left()), plot->xAxis->pixelToCoord(drawn.right()), Change::Jump);
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const double notches = wheel->angleDelta().y() / static_cast<double>(kWheelNotch);
      // Two notches give 1.25 * 1.25 = 1.5625, one notch back gives 0.8, and fine wheels give
      // fractions of a notch.
      if (notches != 0) zoomBy(std::pow(kZoomFactor, notches), plot->xAxis->pixelToCoord(wheel->position().x()));
      // Taken even without vertical movement, so the wheel over a plot does not scroll the strips.
      return true;
    }
    case QEvent::KeyPress: {
      switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal: zoomBy(kZoomFactor, std::nullopt); return true;
        case Qt::Key_Minus: zoomBy(1 / kZoomFactor, std::nullopt); return true;
        case Qt::Key_Left: panBy(-kPanShare); return true;
        case Qt::Key_Right: panBy(kPanShare); return true;
        case Qt::Key_Home: showWholeRange(); return true;
        case Qt::Key_Backspace: zoomBack(); return true;
        default: return false;
      }
    }
    default: return false;
  }
}

// Draws from top to bottom: title, unfolded strips, time axis, with `y` and `top` carrying the
// position reached.
void StripChart::render(QCPPainter& painter, const QSize& size, const QStringList& title) {
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
  // The title: the first line larger and bold.
  QFont titleFont = painter.font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
  int y = 6;
  for (qsizetype i = 0; i < title.size(); ++i) {
    painter.setFont(i == 0 ? titleFont : font());
    const QFontMetrics metrics(painter.font());
    y += metrics.ascent();
    painter.setPen(Qt::black);
    painter.drawText(8, y, metrics.elidedText(title[i], Qt::ElideRight, size.width() - 16));
    y += metrics.descent() + 4;
  }
  painter.setFont(font());
  const int axisHeight = PlotTimeAxis->height();
  // The strips not folded share the rest of the height as they share it on screen.
  std::vector<StripView*> shown;
  int shownHeight = 0;
  for (StripView* strip : strips()) {
    if (strip->folded()) continue;
    shown.push_back(strip);
    shownHeight += std::max(1, strip->height());
  }
  const int room = size.height() - y - axisHeight - 4;
  int top = y + 4;
  for (StripView* strip : shown) {
    // With 504 pixels of room, strips 300 and 100 high on screen get 378 and 126. Division rounds
    // down, and the axis starts where the last strip ends, so no gap opens between them.
    const int height = room * std::max(1, strip->height()) / std::max(1, shownHeight);
    strip->render(painter, QRect(0, top, size.width(), height), kStripSideWidth);
    top += height;
  }
  painter.save();
  painter.translate(kStripSideWidth, top);
  PlotTimeAxis->toPainter(&painter, size.width() - kStripSideWidth, axisHeight);
  painter.restore();
}

}  // namespace ctljournal
