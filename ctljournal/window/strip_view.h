#pragma once
// One strip of the chart: on the left the names of its variables with their
// values at the tracker, on the right their lines against time over its own
// Y axis. The chart above it owns the time range; a strip only draws what it
// is given and says what its user asks (fold, move, lock its Y).
#include <QColor>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "ctljournal/core/plot_series.h"

class QAction;
class QCPItemStraightLine;
class QCPPainter;
class QCustomPlot;
class QToolButton;

namespace ctljournal {

// The width of a strip's names, the same for every strip, so that their
// plots run in step.
inline constexpr int kStripSideWidth = 190;
// Right of a strip's plot: room for half a time label of the axis below.
inline constexpr int kStripRightMargin = 12;

// The axes' tick labels: a point smaller than the window's texts.
QFont tickLabelFont(const QFont& font);

// A label that shows as much of its text as fits, cut with "…", and never
// asks for more width than it has: a long text cannot widen the window.
class ElidedLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// One variable drawn in a strip.
struct StripLine {
  std::size_t variable = 0;  // among the journal's variables
  QString name;              // as the journal names it
  QString unit;              // empty when the name gives none
  QColor colour;
  bool steps = false;  // a state: each value held until the next record
};

class StripView final : public QWidget {
  Q_OBJECT

 public:
  // `normalised`: the lines show shares of their ranges, on a fixed 0..1 axis.
  StripView(std::vector<StripLine> lines, bool normalised, QWidget* parent = nullptr);

  const std::vector<StripLine>& lines() const { return lines_; }
  QCustomPlot* plot() const { return plot_; }
  bool normalised() const { return normalised_; }

  // The points of line `line` for the visible time range, in seconds.
  void setPoints(std::size_t line, const QList<double>& seconds, const QList<double>& values);
  void setTimeRange(double from, double to);
  void setValueRange(double lower, double upper);

  // A locked strip keeps its Y range when the time range changes.
  bool yLocked() const;
  void setYLocked(bool locked);
  bool folded() const;
  void setFolded(bool folded);

  // The width the Y axis's tick labels need at the present range, and the
  // width given to it so that every strip's time runs in step.
  int valueAxisWidth() const;
  // As many Y ticks as the strip's height has room for.
  void fitValueTicks();
  void setValueAxisWidth(int width);

  // The tracker at `seconds` with each line's value text; `far`: the values
  // are the nearest record's, far from the tracker. Nothing hides it.
  void setTracker(std::optional<double> seconds, const QStringList& values, bool far);
  QStringList valueTexts() const;

  // Draws the strip, names and lines, into `painter` within `area` (for a
  // picture of the chart); without the tracker.
  void render(QCPPainter& painter, const QRect& area, int sideWidth);

 signals:
  void moveRequested(int delta);
  void foldChanged();
  void lockChanged();

 private:
  QWidget* buildSide();

  std::vector<StripLine> lines_;
  bool normalised_;
  QToolButton* BtnFold = nullptr;
  QToolButton* BtnLockY = nullptr;
  std::vector<ElidedLabel*> names_;
  std::vector<ElidedLabel*> values_;
  QWidget* side_ = nullptr;
  QCustomPlot* plot_ = nullptr;
  QCPItemStraightLine* tracker_ = nullptr;
};

}  // namespace ctljournal
