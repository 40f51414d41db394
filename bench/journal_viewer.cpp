// ctljournal against a journal of 65535 records × 16 variables: opening to the
// first painted window, the redraw of all 16 strips at full range, a tracker
// move, zooms and pans with every strip's Y re-scaled, the records table
// scrolled from top to bottom a page at a time, CSV export and memory. With
// Qt Charts present it also redraws the same reduced series in Qt Charts, the
// plot library this program did not choose. Times are this thread's
// processor time unless marked wall.
//   bench_journal_viewer [RECORDS]   (default 65535)
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <qcustomplot.h>
#include <vector>

#include "bench/journal_download_rig.h"
#include "ctljournal/window/journal_window.h"
#include "ctljournal/window/strip_chart.h"
#include "platform/message_box.h"
#include "zarven/journal_file.h"
#include "zarven/journal_generator.h"

#ifdef CTL_BENCH_QT_CHARTS
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#endif

namespace {

constexpr int kRounds = 60;

// Boxes go to standard error: a benchmark has no user.
class PrintedBoxes final : public platform::MessageBoxes {
 public:
  platform::BoxAnswer show(const QString& text, const QString&, platform::BoxType) override {
    std::fprintf(stderr, "box: %s\n", qPrintable(text));
    ++shown;
    return platform::BoxAnswer::Ok;
  }
  int shown = 0;
};

// Stops the event loop at the first paint of `window` or one of its children.
class FirstPaint final : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) {}
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
      painted = true;
    }
    return false;
  }

 private:
  QWidget* window_;
};

// Wall time, and this thread's processor time: on a machine shared with other
// work the second says what the program itself spends.
class Stopwatch {
 public:
  Stopwatch() { restart(); }
  void restart() {
    wall_.start();
    cpuStart_ = cpuNow();
  }
  double wallMs() const { return static_cast<double>(wall_.nsecsElapsed()) / 1e6; }
  double cpuMs() const { return cpuNow() - cpuStart_; }

 private:
  static double cpuNow() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  }
  QElapsedTimer wall_;
  double cpuStart_ = 0;
};
double mebibytesOfKiB(uint64_t kib) { return static_cast<double>(kib) / 1024.0; }

struct Spread {
  double mean = 0;
  double worst = 0;
};
Spread spreadOf(const std::vector<double>& times) {
  Spread spread;
  for (const double t : times) {
    spread.mean += t / static_cast<double>(times.size());
    spread.worst = std::max(spread.worst, t);
  }
  return spread;
}

// 16 variables of all five types. Plant readings move slowly with a little
// noise; with `jagged` each one swings over its whole range within a few
// records, so that every pixel column of the plot spans its whole height.
zarven::Journal makeJournal(uint32_t records, bool jagged) {
  zarven::JournalDescription description;
  description.controllerName = "Котельная №3";
  description.versionText = "ZRV-4.2";
  const zarven::VariableType types[] = {zarven::VariableType::Int16, zarven::VariableType::UInt16,
                                        zarven::VariableType::Int32, zarven::VariableType::UInt32,
                                        zarven::VariableType::Float32};
  for (uint16_t v = 0; v < 16; ++v) {
    description.variables.push_back({static_cast<uint16_t>(v + 1), types[v % 5], "Переменная " + std::to_string(v + 1)});
  }
  zarven::RecordRun run;
  run.count = records;
  run.start = {2024, 1, 1, 0, 0, 0, 0};
  run.stepMs = 1000;
  const double rate = jagged ? 0.3 : 0.0005;
  run.valueOf = [rate](uint32_t record, std::size_t variable) {
    const double phase = record * rate * static_cast<double>(variable + 1);
    return 1000 + std::sin(phase) * 900 + static_cast<double>(record * 7919 % 13);
  };
  return zarven::buildJournal(description, run);
}

// Every strip and the time axis drawn at once.
void drawStrips(ctljournal::StripChart& chart) {
  for (ctljournal::StripView* strip : chart.strips()) strip->plot()->replot(QCustomPlot::rpImmediateRefresh);
}

// The strips redrawn as they stand, at full range.
Spread measureRedraws(ctljournal::JournalWindow& window) {
  window.showWholeRange();
  drawStrips(*window.chart());
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const Stopwatch timer;
    drawStrips(*window.chart());
    times.push_back(timer.cpuMs());
  }
  return spreadOf(times);
}

struct Zooms {
  Spread drawn;      // the new range's series reduced, Y re-scaled, and drawn
  Spread reduction;  // the reduction and re-scaling alone
};

// Pans by a tenth and back, zooms in and out: each a new range at about full
// width, every strip's series reduced and its Y re-scaled, and drawn at once.
Zooms measureZooms(ctljournal::JournalWindow& window) {
  window.showWholeRange();
  drawStrips(*window.chart());
  const auto [from, to] = window.visibleRange();
  std::vector<double> redraws;
  std::vector<double> reductions;
  for (int round = 0; round < kRounds; ++round) {
    const Stopwatch timer;
    const double shift = (round % 2 == 0 ? 0.1 : -0.1) * (to - from);
    if (round % 4 < 2) {
      window.setVisibleRange(from + shift, to + shift);
    } else {
      window.setVisibleRange(from + std::abs(shift), to - std::abs(shift));
    }
    reductions.push_back(timer.cpuMs());
    drawStrips(*window.chart());
    redraws.push_back(timer.cpuMs());
  }
  return {spreadOf(redraws), spreadOf(reductions)};
}

// The tracker moved across the strips, a step at a time, each move's values
// read and every strip painted.
Spread measureTracker(ctljournal::JournalWindow& window) {
  window.showWholeRange();
  drawStrips(*window.chart());
  const auto [from, to] = window.visibleRange();
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const Stopwatch timer;
    window.chart()->moveTracker(from + (to - from) * (round + 0.5) / kRounds);
    for (ctljournal::StripView* strip : window.chart()->strips()) strip->plot()->repaint();
    times.push_back(timer.cpuMs());
  }
  return spreadOf(times);
}

bool writeJournal(const QString& path, const zarven::Journal& journal) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(journal.header.data()), static_cast<qint64>(journal.header.size())) ==
             static_cast<qint64>(journal.header.size()) &&
         file.write(reinterpret_cast<const char*>(journal.data.data()), static_cast<qint64>(journal.data.size())) ==
             static_cast<qint64>(journal.data.size());
}

#ifdef CTL_BENCH_QT_CHARTS
// The same reduced series redrawn in Qt Charts at the same size.
Spread chartsRedraw(const QList<QList<double>>& xs, const QList<QList<double>>& ys, QSize size) {
  auto* chart = new QChart;
  QChartView view(chart);
  view.resize(size);
  view.show();
  auto* time = new QValueAxis;
  auto* values = new QValueAxis;
  chart->addAxis(time, Qt::AlignBottom);
  chart->addAxis(values, Qt::AlignLeft);
  std::vector<QLineSeries*> series;
  for (qsizetype s = 0; s < xs.size(); ++s) {
    series.push_back(new QLineSeries);
    chart->addSeries(series.back());
    series.back()->attachAxis(time);
    series.back()->attachAxis(values);
  }
  values->setRange(0, 2000);
  QApplication::processEvents();
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const Stopwatch timer;
    for (qsizetype s = 0; s < xs.size(); ++s) {
      QList<QPointF> points;
      points.reserve(xs[s].size());
      for (qsizetype i = 0; i < xs[s].size(); ++i) points.append(QPointF(xs[s][i] + round, ys[s][i]));
      series[static_cast<std::size_t>(s)]->replace(points);
    }
    time->setRange(xs[0].front() + round, xs[0].back() + round);
    view.viewport()->repaint();
    times.push_back(timer.cpuMs());
  }
  return spreadOf(times);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const uint32_t records = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 65535;
  if (records == 0 || records > 65535) {
    std::fprintf(stderr, "usage: %s [RECORDS 1..65535]\n", argv[0]);
    return 2;
  }
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("journal.dat"));
  const QString jaggedPath = folder.filePath(QStringLiteral("jagged.dat"));
  if (!writeJournal(path, makeJournal(records, false)) || !writeJournal(jaggedPath, makeJournal(records, true))) return 1;
  const qint64 fileSize = QFileInfo(path).size();
  std::printf("journal: %u records x 16 variables, %.2f MiB\n\n", records, static_cast<double>(fileSize) / 1048576.0);
  std::printf("%-44s %12s %12s %s\n", "what", "measured", "goal", "");

  const bench::ProcessMemory before = bench::readProcessMemory();
  PrintedBoxes boxes;
  const Stopwatch opening;
  ctljournal::JournalWindow window(ctljournal::JournalWindowHost{&boxes, nullptr, nullptr, nullptr});
  FirstPaint firstPaint(&window);
  application.installEventFilter(&firstPaint);
  window.resize(1280, 800);
  if (!window.openJournal(path)) return 1;
  window.show();
  while (!firstPaint.painted) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double openMs = opening.cpuMs();
  const double openWallMs = opening.wallMs();
  application.removeEventFilter(&firstPaint);
  std::printf("%-44s %9.1f ms %9s ms  (wall %.1f ms)\n", "open to the first painted window", openMs, "300",
              openWallMs);

  // The chart with all 16 variables, a strip each, at full range.
  auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PgCtrJournal"));
  tabs->setCurrentIndex(2);
  QApplication::processEvents();
  const Spread redraw = measureRedraws(window);
  const int stripWidth = window.chart()->strips().front()->plot()->axisRect()->width();
  std::printf("%-44s %9.2f ms %9s ms  (%zu strips, %d px wide, worst %.2f ms)\n", "redraw of all strips, full range",
              redraw.mean, "16", window.chart()->strips().size(), stripWidth, redraw.worst);
  const Spread tracker = measureTracker(window);
  std::printf("%-44s %9.2f ms %9s ms  (worst %.2f ms)\n", "a tracker move", tracker.mean, "8", tracker.worst);
  const Zooms zoom = measureZooms(window);
  std::printf("%-44s %9.2f ms %9s ms  (worst %.2f ms)\n", "a zoom or pan with every Y re-scaled", zoom.drawn.mean, "16",
              zoom.drawn.worst);
  std::printf("%-44s %9.2f ms\n", "  of which the series reduced, Y re-scaled", zoom.reduction.mean);
  int points = 0;
  for (ctljournal::StripView* strip : window.chart()->strips()) points += strip->plot()->graph(0)->dataCount();
  std::printf("%-44s %12d\n", "  points fed to the strips (all series)", points);

  // The worst case: every pixel column spans each series' whole height.
  window.openJournal(jaggedPath);
  tabs->setCurrentIndex(2);
  QApplication::processEvents();
  const Zooms jagged = measureZooms(window);
  std::printf("%-44s %9.2f ms %12s  (worst %.2f ms; reduction %.2f ms)\n", "  the same when every column spans its whole range",
              jagged.drawn.mean, "", jagged.drawn.worst, jagged.reduction.mean);
  window.openJournal(path);

  // The table from top to bottom, a page a frame.
  tabs->setCurrentIndex(1);
  auto* table = window.findChild<QTableView*>(QStringLiteral("GridRecords"));
  QApplication::processEvents();
  QScrollBar* bar = table->verticalScrollBar();
  bar->setValue(0);
  std::vector<double> frames;
  while (bar->value() < bar->maximum()) {
    const Stopwatch timer;
    bar->setValue(bar->value() + bar->pageStep());
    table->viewport()->repaint();
    frames.push_back(timer.cpuMs());
  }
  const Spread scroll = spreadOf(frames);
  std::printf("%-44s %9.2f ms %9s ms  (%zu frames, mean %.2f ms)\n", "table scroll top to bottom: longest frame",
              scroll.worst, "16", frames.size(), scroll.mean);

  // CSV export: in memory, and written to a file through the atomic writer.
  const zarven::OpenedJournal opened = zarven::openJournalFile(path);
  std::size_t csvBytes = 0;
  Stopwatch exporting;
  zarven::exportWithin(*opened.journal, {}, {}, [&csvBytes](std::string_view piece) {
    csvBytes += piece.size();
    return true;
  });
  const double memoryMs = exporting.cpuMs();
  exporting.restart();
  const bool written =
      zarven::writeExportFile(folder.filePath(QStringLiteral("all.csv")), [&opened](const zarven::ExportSink& sink) {
        return zarven::exportWithin(*opened.journal, {}, {}, sink);
      }).ok();
  const double fileMs = exporting.wallMs();
  std::printf("%-44s %9.1f MB/s %7s MB/s  (%.1f MB of CSV)\n", "CSV export, in memory",
              static_cast<double>(csvBytes) / memoryMs / 1000.0, "50", static_cast<double>(csvBytes) / 1e6);
  std::printf("%-44s %9.1f MB/s %7s MB/s%s\n", "CSV export, to a file (wall time)", static_cast<double>(csvBytes) / fileMs / 1000.0,
              "50", written ? "" : "  FAILED");

  const bench::ProcessMemory after = bench::readProcessMemory();
  std::printf("%-44s %9.1f MiB %7.1f MiB  (file + 40 MiB; resident %.1f MiB before the window)\n",
              "memory: resident set with the window", mebibytesOfKiB(after.currentKiB),
              static_cast<double>(fileSize) / 1048576.0 + 40.0, mebibytesOfKiB(before.currentKiB));
  std::printf("%-44s %9.1f MiB %7.1f MiB  (growth from before the window)\n", "memory: the window's share",
              mebibytesOfKiB(after.currentKiB - before.currentKiB), static_cast<double>(fileSize) / 1048576.0 + 40.0);
  std::printf("%-44s %9.1f MiB\n", "memory: peak resident set", mebibytesOfKiB(after.peakKiB));

  // Last, so that its memory does not count above: the same series in Qt Charts.
  tabs->setCurrentIndex(2);
  QApplication::processEvents();
  window.showWholeRange();
  drawStrips(*window.chart());
#ifdef CTL_BENCH_QT_CHARTS
  {
    QList<QList<double>> xs;
    QList<QList<double>> ys;
    for (ctljournal::StripView* strip : window.chart()->strips()) {
      xs.append(QList<double>());
      ys.append(QList<double>());
      const auto data = strip->plot()->graph(0)->data();
      for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
        xs.back().append(it->key);
        ys.back().append(it->value);
      }
    }
    const Spread charts = chartsRedraw(xs, ys, window.chart()->size());
    std::printf("%-44s %9.2f ms %9s ms  (Qt Charts, same series in one chart, worst %.2f ms)\n",
                "  the same series redrawn in Qt Charts", charts.mean, "16", charts.worst);
  }
#endif
  return boxes.shown == 0 && written ? 0 : 1;
}
