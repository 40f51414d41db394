// A servicing round of journals: CONTROLLERS device servers (ctlemu
// --tcp-listen, each holding BAUD), one controller behind each, read by
// `ctltool round --jobs JOBS`, against one controller read alone by
// `ctltool journal`. With as many lines at once as jobs, the round should
// take CONTROLLERS / JOBS times one controller's time, and its memory (the
// round's process and its lines' processes together) grow by one process a
// job.
//   bench_round_journals [CONTROLLERS [JOBS [BAUD [RECORDS]]]]   (default: 32 8 115200 1000)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/journal_download_rig.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The parent of each running process, from /proc/PID/stat ("pid (comm) state ppid ...").
std::map<qint64, qint64> parents() {
  std::map<qint64, qint64> parentOf;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) continue;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() > 1) parentOf[pid] = fields[1].toLongLong();
  }
  return parentOf;
}

// The resident set of `root` and every process below it, in KiB.
uint64_t treeResidentKiB(qint64 root) {
  const std::map<qint64, qint64> parentOf = parents();
  std::set<qint64> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parentOf) {
      if (tree.contains(parent) && tree.insert(pid).second) grew = true;
    }
  }
  uint64_t total = 0;
  for (qint64 pid : tree) total += bench::readProcessMemory(std::to_string(pid)).currentKiB;
  return total;
}

struct ToolRun {
  bool ok = false;
  double seconds = 0;
  uint64_t peakKiB = 0;  // the largest resident set of its process tree, sampled every 20 ms
};

ToolRun runTool(const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  const auto start = Clock::now();
  process.start(QStringLiteral(CTLTOOL_PATH), arguments);
  ToolRun run;
  if (!process.waitForStarted()) return run;
  while (!process.waitForFinished(20)) run.peakKiB = std::max(run.peakKiB, treeResidentKiB(process.processId()));
  run.seconds = secondsSince(start);
  run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return run;
}

int number(char** argv, int argc, int index, int fallback) {
  return index < argc ? std::atoi(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int controllers = number(argv, argc, 1, 32);
  const int jobs = number(argv, argc, 2, 8);
  const int baud = number(argv, argc, 3, 115200);
  const int records = number(argv, argc, 4, 1000);
  if (controllers < 1 || jobs < 1 || jobs > 64 || baud < 0 || records < 1) {
    std::fprintf(stderr, "usage: bench_round_journals [CONTROLLERS [JOBS [BAUD [RECORDS]]]]\n");
    return 2;
  }
  QTemporaryDir work;
  // The link library's settings stay in the bench's own folder.
  qputenv("ZRVCLNK_INI", QFile::encodeName(work.filePath(QStringLiteral("zrvCLNK.ini"))));

  std::vector<std::unique_ptr<testsupport::EmulatorProcess>> servers;
  QStringList plan{QStringLiteral("name,line,net,tasks")};
  for (int index = 0; index < controllers; ++index) {
    auto server = std::make_unique<testsupport::EmulatorProcess>();
    if (!server->start({QStringLiteral("--tcp-listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--baud"),
                        QString::number(baud), QStringLiteral("--journal-records"), QString::number(records)},
                       bench::kEmulatorStartDeadline)) {
      std::fprintf(stderr, "ctlemu did not start: %s\n", qPrintable(server->errorText()));
      return 1;
    }
    plan << QStringLiteral("c%1,tcp:%2,33,journal").arg(index + 1, 2, 10, QLatin1Char('0')).arg(server->readyName());
    servers.push_back(std::move(server));
  }
  QFile planFile(work.filePath(QStringLiteral("plan.csv")));
  if (!planFile.open(QIODevice::WriteOnly) || planFile.write(plan.join(u'\n').toUtf8() + '\n') < 0) return 1;
  planFile.close();

  const QString alone = work.filePath(QStringLiteral("alone.dat"));
  const ToolRun one =
      runTool({QStringLiteral("journal"), QStringLiteral("-o"), alone, QStringLiteral("--tcp"), servers[0]->readyName()});
  const QString folder = work.filePath(QStringLiteral("round"));
  const ToolRun round = runTool({QStringLiteral("round"), planFile.fileName(), QStringLiteral("-o"), folder,
                                 QStringLiteral("--jobs"), QString::number(jobs)});
  const qint64 journalBytes = QFileInfo(alone).size();
  bool whole = one.ok && round.ok;
  for (int index = 0; index < controllers; ++index) {
    const QString file = QStringLiteral("%1/c%2/journal.dat").arg(folder).arg(index + 1, 2, 10, QLatin1Char('0'));
    whole = whole && QFileInfo(file).size() == journalBytes;
  }

  const double rounds = std::ceil(static_cast<double>(controllers) / jobs);
  const double timeGoal = 1.15 * rounds * one.seconds;
  const double memoryGoal = 50.0 + 20.0 * jobs;
  const double peakMB = static_cast<double>(round.peakKiB) * 1024.0 / 1e6;
  std::printf("%11s %4s %6s %9s %8s %8s %8s %6s %8s %8s %5s\n", "controllers", "jobs", "baud", "journal", "one, s",
              "round, s", "goal, s", "ratio", "peak, MB", "goal, MB", "whole");
  std::printf("%11d %4d %6d %9lld %8.2f %8.2f %8.2f %6.2f %8.1f %8.1f %5s\n", controllers, jobs, baud,
              static_cast<long long>(journalBytes), one.seconds, round.seconds, timeGoal,
              one.seconds > 0 ? round.seconds / (rounds * one.seconds) : 0.0, peakMB, memoryGoal, whole ? "yes" : "NO");
  return whole ? 0 : 1;
}
