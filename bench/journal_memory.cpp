// Memory of a journal download against the journal's size: the same core as
// the window's journal button, the real link library and an unpaced ctlemu,
// portions of 1024 bytes through the staging file. Only one portion is ever
// held, so the resident set must not grow with the journal.
//   bench_journal_memory [RECORDSxSIZE...]   (default: 256x4096 65535x4096,
//   1 MiB and about 256 MiB of records, in that order)
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/journal_download_rig.h"

namespace {

using bench::JournalShape;

double mebibytes(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }
double mebibytesOfKiB(uint64_t kib) { return static_cast<double>(kib) / 1024.0; }

// One download of a journal of `shape`; false when it failed.
bool measure(bench::JournalDownloadRig& rig, const JournalShape& shape) {
  testsupport::EmulatorProcess emulator;
  if (!emulator.start(shape.emulatorArguments(), bench::kEmulatorStartDeadline)) {
    std::fprintf(stderr, "%s\n", qPrintable(emulator.errorText()));
    return false;
  }
  if (!rig.connect(emulator.linkPath())) return false;

  const bench::ProcessMemory before = bench::readProcessMemory();
  uint64_t largestRssKiB = before.currentKiB;
  int portions = 0;
  // Every 64th portion: reading /proc each time would slow the download measured.
  rig.onPortion = [&] {
    if (++portions % 64 == 0) largestRssKiB = std::max(largestRssKiB, bench::readProcessMemory().currentKiB);
  };
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  rig.onAllRead = [&] {
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    largestRssKiB = std::max(largestRssKiB, bench::readProcessMemory().currentKiB);
  };
  const bench::DownloadOutcome outcome = rig.download();
  const bench::ProcessMemory after = bench::readProcessMemory();

  const uint64_t saved = uint64_t{outcome.headerSize} + outcome.dataSize;
  const bool whole = outcome.saved && outcome.dataSize == shape.dataBytes() &&
                     outcome.fileSize == static_cast<qint64>(saved);
  std::printf("%10.2f  %10.2f  %8.2f  %8.1f  %8.1f  %8.1f  %8.1f  %8.1f  %s\n", mebibytes(saved), seconds,
              seconds > 0 ? static_cast<double>(saved) / seconds / 1e6 : 0.0, mebibytesOfKiB(before.peakKiB),
              mebibytesOfKiB(after.peakKiB), mebibytesOfKiB(before.currentKiB), mebibytesOfKiB(largestRssKiB),
              mebibytesOfKiB(largestRssKiB - before.currentKiB), whole ? "yes" : "NO");
  std::fflush(stdout);
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<JournalShape> shapes;
  for (int i = 1; i < argc; ++i) {
    const auto shape = bench::parseJournalShape(argv[i]);
    if (!shape) {
      std::fprintf(stderr, "usage: bench_journal_memory [RECORDSxSIZE...], as 65535x4096 (at most 65535 each)\n");
      return 2;
    }
    shapes.push_back(*shape);
  }
  if (shapes.empty()) shapes = {{256, 4096}, {65535, 4096}};

  bench::JournalDownloadRig rig;
  if (!rig.bind()) return 1;
  std::printf("%10s  %10s  %8s  %8s  %8s  %8s  %8s  %8s  %s\n", "file, MiB", "elapsed, s", "MB/s", "HWM0 MiB",
              "HWM1 MiB", "RSS0 MiB", "RSSmax", "growth", "size ok");
  bool allWhole = true;
  for (const JournalShape& shape : shapes) allWhole = measure(rig, shape) && allWhole;
  return allWhole ? 0 : 1;
}
