#include "ctltool/round_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "ctltool/console_host.h"
#include "ctltool/round_report.h"
#include "platform/output_file.h"
#include "platform/terminal_text.h"

namespace ctltool {
namespace {

// The one thing the signal handlers may set.
volatile std::sig_atomic_t stopAsked = 0;

extern "C" void noteStop(int) { stopAsked = 1; }

// While a round runs, Ctrl+C and SIGTERM stop it: the lines at work stop as
// Ctrl+C stops a read (keeping what came whole), and no other line begins.
class StopSignals {
 public:
  StopSignals() {
    stopAsked = 0;
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
  }
  ~StopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool asked() const { return stopAsked != 0; }
};

// The live table on a terminal's standard error: its rows redrawn in place,
// and the lines printed above it scrolling away as a terminal's output does.
class LiveTable {
 public:
  explicit LiveTable(bool shown) : shown_(shown) {}
  ~LiveTable() { end(); }
  LiveTable(const LiveTable&) = delete;
  LiveTable& operator=(const LiveTable&) = delete;

  void show(const QStringList& rows) {
    if (!shown_) return;
    erase();
    const qsizetype width = columns() - 1;
    QByteArray text;
    for (const QString& row : rows) text += platform::terminalText(row).left(width).toUtf8() + '\n';
    std::fputs(text.constData(), stderr);
    std::fflush(stderr);
    drawn_ = static_cast<int>(rows.size());
  }

  // Until the next show(), the table is gone.
  void printAbove(const QString& line) {
    if (!shown_) return;
    erase();
    std::fprintf(stderr, "%s\n", platform::terminalText(line).toUtf8().constData());
    std::fflush(stderr);
  }

  // The table goes; what was printed above stays.
  void end() {
    if (!shown_) return;
    erase();
    std::fflush(stderr);
  }

 private:
  void erase() {
    // To the first row drawn, and everything below it cleared.
    if (drawn_ > 0) std::fprintf(stderr, "\x1b[%dF\x1b[J", drawn_);
    drawn_ = 0;
  }

  static qsizetype columns() {
    winsize size{};
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10 ? size.ws_col : 80;
  }

  const bool shown_;
  int drawn_ = 0;
};

// A line of the round and the process that serves it.
struct LineWork {
  enum class State { Waiting, Running, Finished };

  RoundLine line;
  std::vector<PlannedController> controllers;  // with the tasks left to do
  State state = State::Waiting;
  std::unique_ptr<QProcess> process;
  QString lastProblem;  // the last line the process wrote on standard error

  // What it is at, for the live table.
  QString controller;
  QString task;
  bool reading = false;
  uint64_t startedAt = 0;  // the bytes a resumed read held
  uint64_t done = 0;
  uint64_t total = 0;
  QElapsedTimer readTimer;
};

QString secondsSince(const QElapsedTimer& timer) {
  return QString::number(static_cast<double>(timer.elapsed()) / 1000.0, 'f', 0);
}

class Round {
 public:
  Round(const ToolOptions& options, const RoundPlan& plan, QTextStream& out)
      : options_(options), out_(out), table_(::isatty(STDERR_FILENO) != 0) {
    for (const PlannedController& controller : plan.controllers) {
      PlannedController left = controller;
      left.tasks.clear();
      for (RoundTask task : controller.tasks) {
        TaskResult result;
        result.name = controller.name;
        result.task = task;
        const QFileInfo file(QDir(options_.outputPath).filePath(controller.name + u'/' + RoundTaskFile(task)));
        if (file.exists()) {
          result.status = TaskStatus::Skipped;
          result.file = file.filePath();
          result.bytes = static_cast<uint64_t>(file.size());
        } else {
          left.tasks.push_back(task);
        }
        places_[{controller.name, task}] = results_.size();
        results_.push_back(result);
      }
      if (left.tasks.empty()) continue;
      auto line = std::ranges::find_if(lines_, [&](const auto& work) { return work->line.text == controller.line.text; });
      if (line == lines_.end()) {
        lines_.push_back(std::make_unique<LineWork>());
        lines_.back()->line = controller.line;
        line = std::prev(lines_.end());
      }
      (*line)->controllers.push_back(std::move(left));
    }
  }

  int run() {
    timer_.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [this] {
      if (signals_.asked() && !stopping_) stop();
      redraw();
    });
    ticker.start(200);
    startLines();
    if (!allFinished()) loop_.exec();
    ticker.stop();
    table_.end();
    if (options_.json) {
      for (const TaskResult& result : results_) {
        out_ << QString::fromUtf8(QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact)) << Qt::endl;
      }
    } else {
      for (const QString& line : SummaryTable(results_)) out_ << line << Qt::endl;
    }
    int code = RoundExitCode(results_);
    if (!options_.reportPath.isEmpty() && !writeReport()) code = WorseExitCode(code, ExitFileNotWritten);
    return code;
  }

 private:
  bool allFinished() const {
    return std::ranges::all_of(lines_, [](const auto& work) { return work->state == LineWork::State::Finished; });
  }

  int running() const {
    return static_cast<int>(
        std::ranges::count_if(lines_, [](const auto& work) { return work->state == LineWork::State::Running; }));
  }

  // Lines begin in the plan's order while there is room, each once no line
  // on the same port, device or server is at work.
  void startLines() {
    for (auto& work : lines_) {
      if (stopping_ || running() >= options_.jobs) break;
      if (work->state != LineWork::State::Waiting) continue;
      const bool shared = std::ranges::any_of(lines_, [&](const auto& other) {
        return other->state == LineWork::State::Running && other->line.resource == work->line.resource;
      });
      if (!shared) start(*work);
    }
    if (allFinished()) loop_.quit();
  }

  void start(LineWork& work) {
    work.state = LineWork::State::Running;
    work.process = std::make_unique<QProcess>();
    QProcess& process = *work.process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(QStringList{QStringLiteral("round-line"), QStringLiteral("-o"), options_.outputPath} +
                         options_.lineOptions);
    // A line's process stops as Ctrl+C stops it when the round ends
    // unexpectedly.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGINT); });
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this, &work] { readEvents(work); });
    QObject::connect(&process, &QProcess::readyReadStandardError, [&work] {
      const QStringList lines = QString::fromUtf8(work.process->readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
      if (!lines.isEmpty()) work.lastProblem = lines.back();
    });
    QObject::connect(&process, &QProcess::finished, [this, &work] { lineEnded(work); });
    QObject::connect(&process, &QProcess::errorOccurred, [this, &work](QProcess::ProcessError error) {
      if (error != QProcess::FailedToStart) return;
      work.lastProblem = QStringLiteral("cannot start %1: %2").arg(work.process->program(), work.process->errorString());
      lineEnded(work);
    });
    process.start();
    process.write(QJsonDocument(RoundLineJob(work.line, work.controllers)).toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
  }

  void readEvents(LineWork& work) {
    while (work.process->canReadLine()) {
      const QJsonObject event = QJsonDocument::fromJson(work.process->readLine()).object();
      const QString kind = event.value(QStringLiteral("event")).toString();
      if (kind == u"task") {
        work.controller = event.value(QStringLiteral("name")).toString();
        work.task = event.value(QStringLiteral("task")).toString();
        work.reading = false;
      } else if (kind == u"bytes") {
        work.done = static_cast<uint64_t>(event.value(QStringLiteral("done")).toInteger());
        work.total = static_cast<uint64_t>(event.value(QStringLiteral("total")).toInteger());
        if (!work.reading) {
          work.reading = true;
          work.startedAt = work.done;
          work.readTimer.start();
        }
      } else if (const auto result = TaskResult::fromJson(event)) {
        const auto place = places_.find({result->name, result->task});
        if (place == places_.end()) continue;
        results_[place->second] = *result;
        reported_.insert(place->second);
        work.task.clear();
        table_.printAbove(FinishedTaskLine(*result));
        redraw();
      }
    }
  }

  // The tasks the line's process did not tell of failed with it.
  void lineEnded(LineWork& work) {
    if (work.state == LineWork::State::Finished) return;
    readEvents(work);
    work.state = LineWork::State::Finished;
    const bool crashed = work.process->exitStatus() != QProcess::NormalExit;
    const QString why = !work.lastProblem.isEmpty() ? work.lastProblem
                        : crashed                   ? QStringLiteral("the line's process ended abnormally")
                                                    : QStringLiteral("the line's process ended early");
    failUntold(work, stopping_ ? ExitInterrupted : ExitLinkNotOpened, why);
    startLines();
  }

  void failUntold(const LineWork& work, int code, const QString& why) {
    for (const PlannedController& controller : work.controllers) {
      for (RoundTask task : controller.tasks) {
        const std::size_t place = places_.at({controller.name, task});
        if (!reported_.insert(place).second) continue;
        results_[place].exitCode = code;
        results_[place].error = why;
        table_.printAbove(FinishedTaskLine(results_[place]));
        redraw();
      }
    }
  }

  void stop() {
    stopping_ = true;
    for (auto& work : lines_) {
      if (work->state == LineWork::State::Running) {
        ::kill(static_cast<pid_t>(work->process->processId()), SIGINT);
      } else if (work->state == LineWork::State::Waiting) {
        work->state = LineWork::State::Finished;
        failUntold(*work, ExitInterrupted, QStringLiteral("the round was stopped before this line began"));
      }
    }
    if (allFinished()) loop_.quit();
  }

  void redraw() {
    QStringList rows{QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(QStringLiteral("line").leftJustified(28), QStringLiteral("controller").leftJustified(16),
                              QStringLiteral("task").leftJustified(10), QStringLiteral("progress").rightJustified(8),
                              QStringLiteral("rate").rightJustified(11))};
    int waiting = 0;
    int finished = 0;
    for (const auto& work : lines_) {
      waiting += work->state == LineWork::State::Waiting ? 1 : 0;
      finished += work->state == LineWork::State::Finished ? 1 : 0;
      if (work->state != LineWork::State::Running) continue;
      QString progress = QStringLiteral("-");
      QString rate;
      if (work->reading && !work->task.isEmpty() && work->total != 0) {
        progress = QStringLiteral("%1%").arg(work->done * 100 / work->total);
        const double seconds = static_cast<double>(work->readTimer.elapsed()) / 1000.0;
        if (seconds > 0.5) rate = RateText(static_cast<double>(work->done - work->startedAt) / seconds);
      }
      rows << QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(work->line.text.left(28).leftJustified(28), work->controller.left(16).leftJustified(16),
                       work->task.leftJustified(10), progress.rightJustified(8), rate.rightJustified(11));
    }
    rows << QStringLiteral("%1 lines at work, %2 waiting, %3 finished; %4 of %5 tasks ended; %6 s")
                .arg(running())
                .arg(waiting)
                .arg(finished)
                .arg(reported_.size() + skipped())
                .arg(results_.size())
                .arg(secondsSince(timer_));
    table_.show(rows);
  }

  std::size_t skipped() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(results_, [](const TaskResult& result) { return result.status == TaskStatus::Skipped; }));
  }

  bool writeReport() {
    QByteArray text;
    for (const TaskResult& result : results_) text += QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact) + '\n';
    platform::OutputFile report(options_.reportPath, true);
    if (report.open() && report.write(text.constData(), static_cast<std::size_t>(text.size())) && report.commit()) {
      return true;
    }
    PrintProblem(QStringLiteral("ctltool: report not written: %1").arg(report.errorText()));
    return false;
  }

  const ToolOptions& options_;
  QTextStream& out_;
  std::vector<TaskResult> results_;  // in the plan's order
  std::map<std::pair<QString, RoundTask>, std::size_t> places_;
  std::set<std::size_t> reported_;
  std::vector<std::unique_ptr<LineWork>> lines_;
  QEventLoop loop_;
  QElapsedTimer timer_;
  LiveTable table_;
  StopSignals signals_;
  bool stopping_ = false;
};

}  // namespace

int RunRound(const ToolOptions& options, QTextStream& out) {
  const RoundPlan plan = ReadRoundPlanFile(options.planPath);
  if (!plan.problems.isEmpty()) {
    for (const QString& problem : plan.problems) PrintProblem(QStringLiteral("ctltool: %1: %2").arg(options.planPath, problem));
    PrintProblem(QStringLiteral("ctltool: nothing was run"));
    return ExitBadUsage;
  }
  if (!options.reportPath.isEmpty() &&
      QFileInfo(options.reportPath).absoluteFilePath() == QFileInfo(options.planPath).absoluteFilePath()) {
    PrintProblem(QStringLiteral("ctltool: --report %1 would replace the plan; nothing was run").arg(options.reportPath));
    return ExitBadUsage;
  }
  if (!QDir().mkpath(options.outputPath)) {
    PrintProblem(QStringLiteral("ctltool: cannot make the folder %1").arg(options.outputPath));
    return ExitFileNotWritten;
  }
  Round round(options, plan, out);
  return round.run();
}

}  // namespace ctltool
