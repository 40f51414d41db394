// How long a window freezes during a journal download on a slow line: a 50 ms
// timer of a shown window records the gaps between its ticks while the
// download, started from the event loop as a click is, runs the same core as
// the window's journal button against ctlemu holding the baud rate. The link
// library lets events run while it waits, the transfer before each portion.
//   bench_window_freeze [BAUD [RECORDSxSIZE]]   (default: 9600 1000x24, ~25 s)
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "bench/journal_download_rig.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTickMs = 50;

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  bool baudOk = argc < 2;
  const uint baud = argc < 2 ? 9600 : QByteArray(argv[1]).toUInt(&baudOk);
  const auto shape = argc < 3 ? std::optional<bench::JournalShape>({1000, 24}) : bench::parseJournalShape(argv[2]);
  if (!baudOk || baud == 0 || !shape || argc > 3) {
    std::fprintf(stderr, "usage: bench_window_freeze [BAUD [RECORDSxSIZE]], as 9600 1000x24\n");
    return 2;
  }

  testsupport::EmulatorProcess emulator;
  if (!emulator.start(shape->emulatorArguments() + QStringList{QStringLiteral("--baud"), QString::number(baud)},
                      bench::kEmulatorStartDeadline)) {
    std::fprintf(stderr, "%s\n", qPrintable(emulator.errorText()));
    return 1;
  }
  bench::JournalDownloadRig rig;
  if (!rig.bind() || !rig.connect(emulator.linkPath() + u',' + QString::number(baud))) return 1;

  QWidget window;
  window.resize(320, 200);
  window.show();
  QTimer ticker(&window);
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(kTickMs);
  bool downloading = false;
  Clock::time_point lastTick;
  std::vector<double> gapsMs;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (downloading && lastTick != Clock::time_point{}) {
      gapsMs.push_back(std::chrono::duration<double, std::milli>(now - lastTick).count());
    }
    lastTick = now;
  });
  ticker.start();

  bench::DownloadOutcome outcome;
  double seconds = 0;
  QTimer::singleShot(0, &window, [&] {
    downloading = true;
    const Clock::time_point start = Clock::now();
    outcome = rig.download();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    downloading = false;
    app.quit();
  });
  app.exec();

  if (!outcome.saved || gapsMs.empty()) {
    std::fprintf(stderr, "the download failed\n");
    return 1;
  }
  std::sort(gapsMs.begin(), gapsMs.end());
  const std::size_t p99 = (gapsMs.size() * 99 + 99) / 100 - 1;
  const double mean = std::accumulate(gapsMs.begin(), gapsMs.end(), 0.0) / static_cast<double>(gapsMs.size());
  std::printf("%8s  %10s  %12s  %6s  %16s  %12s  %12s\n", "baud", "bytes", "download, s", "ticks", "longest gap, ms",
              "p99 gap, ms", "mean gap, ms");
  std::printf("%8u  %10u  %12.2f  %6zu  %16.1f  %12.1f  %12.1f\n", baud, outcome.headerSize + outcome.dataSize,
              seconds, gapsMs.size(), gapsMs.back(), gapsMs[p99], mean);
  return 0;
}
