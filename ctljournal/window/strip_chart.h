#pragma once
// The chart of the plot page: strips under one time axis, like a strip-chart
// recorder. The strips share the height and can be resized (their splitter),
// folded and moved; each strip's Y follows the visible time unless locked.
// A tracker line runs across all strips at the mouse, with each strip's value
// beside it and the record's number and time below; a record far from the
// tracker (a gap) is said to be. A box drawn with the mouse zooms, Backspace
// goes back through the zooms, and the keys and the wheel zoom and pan.
//
// Nothing here changes the window's size: texts that change are cut to the
// room they have, and strips that do not fit scroll.
#include <QLocale>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ctljournal/core/plot_series.h"
#include "ctljournal/window/strip_view.h"
#include "zarven/journal_reader.h"

class QCPPainter;
class QCustomPlot;
class QRubberBand;
class QScrollArea;
class QSplitter;

namespace ctljournal {

class StripChart final : public QWidget {
  Q_OBJECT

 public:
  explicit StripChart(QWidget* parent = nullptr);

  // The values a strip draws for a variable, made when first asked for.
  using ValuesOf = std::function<const PlotValues&(std::size_t variable)>;
  // Shows `journal` (none: nothing); it and `timeline` must outlive their showing.
  void setJournal(const zarven::JournalReader* journal, const Timeline* timeline, ValuesOf valuesOf);
  // The locale of the numbers and times the chart writes.
  void setNumberLocale(const QLocale& locale);
  // New strips, each with its lines; `normalised`: one 0..1 scale for all.
  // `keepArrangement`: strips of the same variables as before keep their
  // place, fold and locked Y, and new ones come last; otherwise the strips
  // come in the order given.
  void setStrips(const std::vector<std::vector<StripLine>>& strips, bool normalised, bool keepArrangement);
  // In the order shown, top first.
  std::vector<StripView*> strips() const;

  // The visible time range, in seconds since 1970 as stored.
  std::pair<double, double> visibleRange() const;
  // Shows [from, to] and remembers the range it leaves for zooming back.
  void setVisibleRange(double from, double to);
  void showWholeRange();
  // Back to the range before the last zoom; false when there is none.
  bool zoomBack();

  // The tracker at `seconds`, as the mouse puts it.
  void moveTracker(double seconds);
  // The record's number, its time, and what is said of a far record.
  QStringList trackerTexts() const;

  // Draws the chart, titled, at `size` for a picture: the strips not folded
  // with their names, and the time axis.
  void render(QCPPainter& painter, const QSize& size, const QStringList& title);

 signals:
  void visibleRangeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // How a new range came: a jump is always remembered for zooming back; of
  // steps in a row (keys, wheel, dragging) only the first.
  enum class Change { Jump, Step };
  void changeRange(double from, double to, Change change);
  void zoomBy(double factor, std::optional<double> centre);
  void panBy(double share);
  // The strips' points for the visible range and their widths, Y ranges where
  // they follow, one width of value axis for all.
  void refresh();
  void alignValueAxes();
  void moveStrip(StripView* strip, int delta);
  void updateTimeFormat();
  bool plotEvent(QCustomPlot* plot, QEvent* event);
  StripView* stripOf(const QCustomPlot* plot) const;

  const zarven::JournalReader* journal_ = nullptr;
  const Timeline* timeline_ = nullptr;
  ValuesOf valuesOf_;
  std::vector<std::pair<double, double>> history_;
  std::optional<Change> lastChange_;
  std::pair<double, double> range_{0, 1};
  std::optional<double> tracker_;
  QLocale locale_ = QLocale::system();
  bool refreshQueued_ = false;

  // Box zoom and panning with the mouse.
  QRubberBand* box_ = nullptr;
  QCustomPlot* boxPlot_ = nullptr;
  QPoint boxOrigin_;
  std::optional<double> panAt_;  // the time pressed on, which follows the mouse

  QScrollArea* ScrStrips = nullptr;
  QSplitter* SplStrips = nullptr;
  QCustomPlot* PlotTimeAxis = nullptr;
  ElidedLabel* StTxtCursorRecord = nullptr;
  ElidedLabel* StTxtCursorTime = nullptr;
  ElidedLabel* StTxtCursorGap = nullptr;
};

}  // namespace ctljournal
