// The peak memory of `ctltool export` against the journal's size: the real
// binary exports journals of 16 MiB to 1 GiB to a pipe this program drains,
// and its peak resident set is read from the kernel when it ends. The
// journals are sparse files (records of 65535 bytes, their values and then a
// hole), so that a gigabyte takes moments to make.
//   bench_journal_export_memory [MIB...]   (default: 16 256 1024)
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/sparse_journal.h"

namespace {

constexpr double kGoalMiB = 100.0;
constexpr uint16_t kRecordSize = 65535;
// The pipe from ctltool is drained this much at a time.
constexpr std::size_t kPipeBuffer = 64 * 1024;

struct ExportRun {
  bool ended = false;
  int exitCode = -1;
  double peakMiB = 0;
  double seconds = 0;
  uint64_t bytesOut = 0;
};

// Runs `ctltool export PATH`, its standard output drained here.
ExportRun runExport(const std::string& journal) {
  ExportRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(CTL_CTLTOOL_PATH, "ctltool", "export", journal.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::vector<char> buffer(kPipeBuffer);
  ssize_t got = 0;
  while ((got = ::read(out[0], buffer.data(), buffer.size())) > 0) run.bytesOut += static_cast<uint64_t>(got);
  ::close(out[0]);
  int status = 0;
  rusage usage{};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    run.ended = WIFEXITED(status);
    run.exitCode = run.ended ? WEXITSTATUS(status) : -1;
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {16, 256, 1024};
  QTemporaryDir folder;
  testsupport::WrittenJournal shape = testsupport::fiveTypeJournal(0);
  shape.recordSize = kRecordSize;
  const testsupport::WrittenJournal values = testsupport::fiveTypeJournal(1000);

  std::printf("%-10s %9s %12s %10s %10s %12s %s\n", "journal", "records", "CSV", "seconds", "peak", "goal", "");
  bool allWell = true;
  for (const int mib : sizes) {
    const auto records = static_cast<std::size_t>(std::min<int64_t>(int64_t{mib} * 1024 * 1024 / kRecordSize, 65535));
    const QString path = folder.filePath(QStringLiteral("journal-%1.dat").arg(mib));
    if (!testsupport::writeSparseJournal(
            path, shape, records, [&values](std::size_t i) { return values.records[i % values.records.size()]; })) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    const ExportRun run = runExport(path.toStdString());
    const bool well = run.ended && run.exitCode == 0 && run.peakMiB <= kGoalMiB;
    allWell = allWell && well;
    std::printf("%6d MiB %9zu %9.1f MB %10.2f %6.1f MiB %8.0f MiB %s\n", mib, records,
                static_cast<double>(run.bytesOut) / 1e6, run.seconds, run.peakMiB, kGoalMiB,
                run.exitCode == 0 ? "" : "FAILED");
    QFile::remove(path);
  }
  return allWell ? 0 : 1;
}
