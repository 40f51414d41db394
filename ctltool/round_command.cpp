/*
 * Serves a plan's controllers by grouping them by line and giving a line a child process of this
 * same program, whose JSON events on standard output fill in the results. The constructor settles
 * what is left to do; run() starts the first lines, and from then on process signals and a 200 ms
 * ticker drive the work on one event loop until no line is waiting or running. The handlers share
 * the results, the set of places already told and the lines' states, without a lock, since they
 * run in one thread. The exit code and the report are made after the loop has ended.
 */
#include "ctltool/round_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

#include "ctltool/console_host.h"
#include "ctltool/exit_codes.h"
#include "ctltool/round_report.h"
#include "ctltool/tool_text.h"
#include "link/port_settings.h"
#include "platform/child_process.h"
#include "platform/host_address.h"
#include "platform/output_file.h"
#include "platform/own_folder.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"
#include "platform/terminal_text.h"

namespace ctltool {
namespace {

// A terminal that will not say how wide it is; a file, which has no width.
constexpr qsizetype kDefaultColumns = 80;
constexpr qsizetype kUnlimitedColumns = 100000;

// The live table on a terminal's standard error: its rows redrawn in place,
// and the lines printed above it scrolling away as a terminal's output does.
class LiveTable {
 public:
  // With `shown` false each method returns at once, so Round calls them without asking whether
  // there is a terminal.
  explicit LiveTable(bool shown) : shown_(shown) {}
  ~LiveTable() { end(); }
  LiveTable(const LiveTable&) = delete;
  LiveTable& operator=(const LiveTable&) = delete;

  // Rows are cut one short of the terminal's width because erase() counts one screen line a row,
  // and a row that wrapped would take two. At 80 columns a row keeps 79 characters.
  void show(const QStringList& rows) {
    if (!shown_) return;
    erase();
    const qsizetype width = platform::terminalColumns(platform::StandardStream::Error).value_or(kDefaultColumns) - 1;
    QByteArray text;
    for (const QString& row : rows) text += platform::terminalText(row).left(width).toUtf8() + '\n';
    std::fputs(text.constData(), stderr);
    std::fflush(stderr);
    drawn_ = static_cast<int>(rows.size());
  }

  // Until the next show(), the table is gone.
  void printAbove(const QString& line) {
    if (!shown_) return;
    // The table goes first, or the line would land beneath it and the next erase() would move up
    // too few rows.
    erase();
    std::fprintf(stderr, "%s\n", platform::terminalText(line).toUtf8().constData());
    std::fflush(stderr);
  }

  // The table goes; what was printed above stays.
  void end() {
    // Runs twice in a round, from run() and from the destructor; the second time drawn_ is 0 and
    // nothing is erased.
    if (!shown_) return;
    erase();
    std::fflush(stderr);
  }

 private:
  // The cursor stands on the line below the table, so after 3 rows it goes up 3 lines and clears
  // from there. Setting drawn_ to 0 lets show() follow printAbove() without erasing the lines just
  // printed.
  void erase() {
    // To the first row drawn, and everything below it cleared.
    if (drawn_ > 0) std::fprintf(stderr, "\x1b[%dF\x1b[J", drawn_);
    drawn_ = 0;
  }


  const bool shown_;
  int drawn_ = 0;
};

// A line of the round and the process that serves it.
struct LineWork {
  // A state moves forward only: start() makes a waiting line run, lineEnded() finishes it, and
  // stop() takes a waiting line straight to Finished.
  enum class State { Waiting, Running, Finished };

  RoundLine line;
  std::vector<PlannedController> controllers;  // with the tasks left to do
  State state = State::Waiting;
  // Null until start(), and kept after the process has ended, because lineEnded() still reads its
  // last output and exit status.
  std::unique_ptr<QProcess> process;
  QString lastProblem;  // the last line the process wrote on standard error

  // What it is at, for the live table.
  QString controller;
  QString task;
  // False from a task's beginning until its first "bytes" event, which sets startedAt and starts
  // readTimer.
  bool reading = false;
  uint64_t startedAt = 0;  // the bytes a resumed read held
  uint64_t done = 0;
  uint64_t total = 0;
  QElapsedTimer readTimer;
};

// What two lines of the plan cannot use at once, as the system reaches it: a
// device by its real path (a link to it is the same device), a device server
// by its address ("localhost" and 127.0.0.1 are one server).
QString reachedResource(const RoundLine& line) {
  // A line without a device is a plain or dialled port, and its resource is the port's name
  // already.
  const auto address = line.device.isEmpty() ? std::nullopt : linklib::parseLinkAddress(line.device);
  if (!address) return line.resource;
  if (address->kind == linklib::LinkKind::Serial) {
    const QString real = QFileInfo(address->device).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the resource from the plan then
    // has to do.
    return real.isEmpty() ? line.resource : real;
  }
  const auto resolved = platform::hostAddress(address->host);
  return resolved ? QStringLiteral("tcp:%1:%2").arg(*resolved).arg(address->tcpPort) : line.resource;
}

// Rounded to whole seconds: 1600 ms gives "2".
QString secondsSince(const QElapsedTimer& timer) {
  return QString::number(static_cast<double>(timer.elapsed()) / 1000.0, 'f', 0);
}

// One round, run once. The signal handlers hold `this` and references to the LineWork objects, so
// after the constructor lines_ neither gains nor loses an entry.
class Round {
 public:
  // Gives each task of the plan a place in results_, and puts the tasks not done before on their
  // lines. With a journal recorded as done and a clock asked for, the journal is skipped and the
  // clock is left, because a clock task runs in each round.
  Round(const ToolOptions& options, const RoundPlan& plan)
      : options_(options), table_(platform::isTerminal(platform::StandardStream::Error)) {
    for (const PlannedController& controller : plan.controllers) {
      PlannedController left = controller;
      left.tasks.clear();
      for (RoundTask task : controller.tasks) {
        TaskResult result;
        result.name = controller.name;
        result.task = task;
        const QFileInfo file(QDir(options_.outputPath).filePath(controller.name + u'/' + RoundTaskFile(task)));
        if (!RoundTaskRunsEachRound(task) && TaskDoneBefore(file.filePath())) {
          result.status = TaskStatus::Skipped;
          result.file = file.filePath();
          result.bytes = static_cast<uint64_t>(file.size());
        } else {
          left.tasks.push_back(task);
        }
        // The index is taken before push_back(), so it is that of the result about to be added.
        places_[{controller.name, task}] = results_.size();
        results_.push_back(result);
      }
      // A controller with nothing left joins no line, so a line whose controllers are all done
      // gets no process.
      if (left.tasks.empty()) continue;
      // Lines are grouped by their text, not by what they reach. Two spellings of one device stay
      // two lines with two processes, and startLines() keeps them from running together.
      auto line = std::ranges::find_if(lines_, [&](const auto& work) { return work->line.text == controller.line.text; });
      if (line == lines_.end()) {
        lines_.push_back(std::make_unique<LineWork>());
        lines_.back()->line = controller.line;
        lines_.back()->line.resource = reachedResource(controller.line);
        line = std::prev(lines_.end());
      }
      (*line)->controllers.push_back(std::move(left));
    }
  }

  RoundFinished run() {
    timer_.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [this] {
      // Signals are polled here, so a stop is noticed within about a fifth of a second; stopping_
      // keeps stop() from running again at the next tick.
      if (platform::StopSignals::received() != platform::StopRequest::None && !stopping_) stop();
      redraw();
    });
    ticker.start(200);
    startLines();
    // When every task was skipped there are no lines and nothing would ever quit the loop. A
    // quit() before exec() has no effect, so the state is asked instead.
    if (!allFinished()) loop_.exec();
    ticker.stop();
    table_.end();
    int code = RoundExitCode(results_);
    // A report that cannot be written worsens the exit code but leaves the results as they are.
    if (!options_.reportPath.isEmpty() && !writeReport()) code = WorseExitCode(code, ExitFileNotWritten);
    return RoundFinished{results_, code,
                         platform::terminalColumns(platform::StandardStream::Output).value_or(kUnlimitedColumns)};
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
    // Called at the start and again whenever a line ends. With 2 jobs and lines A, B and C, where
    // A and B share a port, A and C start; B is passed over and gets its turn in a later call,
    // once A has ended.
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
    // Set before the process starts, so that running() counts this line and a further startLines()
    // does not start it again.
    work.state = LineWork::State::Running;
    work.process = std::make_unique<QProcess>();
    QProcess& process = *work.process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(QStringList{QStringLiteral("round-line"), QStringLiteral("-o"), options_.outputPath} +
                         options_.lineOptions);
    // A line's process stops as Ctrl+C stops it when the round ends
    // unexpectedly.
    platform::prepareChild(process);
    // The handlers are connected before start(), so that a failure to start is heard too.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this, &work] { readEvents(work); });
    QObject::connect(&process, &QProcess::readyReadStandardError, [&work] {
      const QStringList lines = QString::fromUtf8(work.process->readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
      // Only the last line is kept; lineEnded() gives it as the reason for the tasks that were not
      // told of.
      if (!lines.isEmpty()) work.lastProblem = lines.back();
    });
    QObject::connect(&process, &QProcess::finished, [this, &work] { lineEnded(work); });
    QObject::connect(&process, &QProcess::errorOccurred, [this, &work](QProcess::ProcessError error) {
      // Other errors, a crash among them, are followed by finished(), which ends the line. After
      // FailedToStart no finished() comes, so the line is ended here.
      if (error != QProcess::FailedToStart) return;
      work.lastProblem = QStringLiteral("cannot start %1: %2").arg(work.process->program(), work.process->errorString());
      lineEnded(work);
    });
    process.start();
    platform::childStarted(process);
    process.write(QJsonDocument(RoundLineJob(work.line, work.controllers)).toJson(QJsonDocument::Compact));
    // The child reads its job up to the end of input, so the channel has to be closed; QProcess
    // still sends what was written before.
    process.closeWriteChannel();
  }

  void readEvents(LineWork& work) {
    // An event that has come in part stays in the process's buffer until its line break arrives.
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
        // The first count is where the rate begins. If a resumed read first tells 8000 bytes and 3
        // seconds later 17000, the rate is 9000 / 3 = 3000 bytes a second, without the 8000 held
        // before.
        if (!work.reading) {
          work.reading = true;
          work.startedAt = work.done;
          work.readTimer.start();
        }
      } else if (const auto result = TaskResult::fromJson(event)) {
        const auto place = places_.find({result->name, result->task});
        // A result for a task the plan does not have is passed over.
        if (place == places_.end()) continue;
        results_[place->second] = *result;
        // Marks the place as told, so that tellUntold() leaves this result alone.
        reported_.insert(place->second);
        // Without a task name redraw() shows "-" for the progress, until the next task's first
        // "bytes" event.
        work.task.clear();
        table_.printAbove(FinishedTaskLine(*result));
        redraw();
      }
    }
  }

  // The tasks the line's process did not tell of never began.
  void lineEnded(LineWork& work) {
    // Both finished() and a failed start lead here; whichever comes second does nothing.
    if (work.state == LineWork::State::Finished) return;
    // Results may still be in the buffer when the process ends. Read later, their tasks would
    // already have been told as not started.
    readEvents(work);
    work.state = LineWork::State::Finished;
    const bool crashed = work.process->exitStatus() != QProcess::NormalExit;
    // The first reason that holds is given: a stop, then the process's own last words, then how it
    // ended.
    const QString why = stopping_                   ? Text::tr("the round was stopped before this task began")
                        : !work.lastProblem.isEmpty() ? work.lastProblem
                        : crashed                   ? Text::tr("the line's process ended abnormally")
                                                    : Text::tr("the line's process ended early");
    tellUntold(work, stopping_ ? StoppedExitCode() : ExitInternalFailure, why);
    // The ended line has freed a job and its port: a waiting line takes them, or the loop quits
    // when none is left.
    startLines();
  }

  void tellUntold(const LineWork& work, int code, const QString& why) {
    for (const PlannedController& controller : work.controllers) {
      for (RoundTask task : controller.tasks) {
        // at() finds a place for each of these tasks, since the constructor made one before it put
        // the task on a line.
        const std::size_t place = places_.at({controller.name, task});
        // insert() says whether the place is new; a task already told keeps its result.
        if (!reported_.insert(place).second) continue;
        results_[place].status = TaskStatus::NotStarted;
        results_[place].exitCode = code;
        results_[place].error = why;
        table_.printAbove(FinishedTaskLine(results_[place]));
        redraw();
      }
    }
  }

  void stop() {
    // Set first, so that startLines() begins no further line. Running lines are asked to stop and
    // still tell their results, ending through lineEnded(); waiting lines are finished here, their
    // tasks told as not started.
    stopping_ = true;
    for (auto& work : lines_) {
      if (work->state == LineWork::State::Running) {
        platform::askToStop(*work->process);
      } else if (work->state == LineWork::State::Waiting) {
        work->state = LineWork::State::Finished;
        tellUntold(*work, StoppedExitCode(), Text::tr("the round was stopped before this task began"));
      }
    }
    // With no line running, no process will end and quit the loop, so it is done here.
    if (allFinished()) loop_.quit();
  }

  void redraw() {
    QStringList rows{QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(Text::tr("line").leftJustified(28), Text::tr("controller").leftJustified(16),
                              Text::tr("task").leftJustified(10), Text::tr("progress").rightJustified(8),
                              Text::tr("rate").rightJustified(11))};
    int waiting = 0;
    int finished = 0;
    for (const auto& work : lines_) {
      waiting += work->state == LineWork::State::Waiting ? 1 : 0;
      finished += work->state == LineWork::State::Finished ? 1 : 0;
      if (work->state != LineWork::State::Running) continue;
      QString progress = QStringLiteral("-");
      QString rate;
      // Progress needs a running task, a first "bytes" event and a total other than 0, by which it
      // is divided: 17000 of 26000 gives 65%.
      if (work->reading && !work->task.isEmpty() && work->total != 0) {
        progress = QStringLiteral("%1%").arg(work->done * 100 / work->total);
        const double seconds = static_cast<double>(work->readTimer.elapsed()) / 1000.0;
        // In the first half second the time is too short to give a steady rate, so none is shown.
        if (seconds > 0.5) rate = RateText(static_cast<double>(work->done - work->startedAt) / seconds);
      }
      // One arg() call fills all five places at once, so a "%1" within a line's text is not taken
      // for a placeholder.
      rows << QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(work->line.text.left(28).leftJustified(28), work->controller.left(16).leftJustified(16),
                       work->task.leftJustified(10), progress.rightJustified(8), rate.rightJustified(11));
    }
    rows << Text::tr("lines: %1 at work, %2 waiting, %3 finished; tasks: %4 of %5 ended; %6 s")
                .arg(running())
                .arg(waiting)
                .arg(finished)
                .arg(reported_.size() + skipped())
                .arg(results_.size())
                .arg(secondsSince(timer_));
    table_.show(rows);
  }

  // Skipped tasks are on no line and so not in reported_; the two counts add up. With 4 skipped
  // and 3 told of 10 tasks, the table says 7 of 10.
  std::size_t skipped() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(results_, [](const TaskResult& result) { return result.status == TaskStatus::Skipped; }));
  }

  bool writeReport() {
    QByteArray text;
    // One JSON object a line, in the plan's order, with skipped and not started tasks among them.
    for (const TaskResult& result : results_) text += QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact) + '\n';
    const auto written = platform::WriteWholeFile(options_.reportPath, text, platform::Replacing::Allowed);
    if (written) return true;
    PrintProblem(Text::tr("ctltool: report not written: %1").arg(FileProblemText(written.failure())));
    return false;
  }

  // A reference: the options must outlive the Round.
  const ToolOptions& options_;
  std::vector<TaskResult> results_;  // in the plan's order
  // From a controller's name and task to the index in results_; the plan allows neither a name nor
  // a controller's task twice, so a key stands for one result.
  std::map<std::pair<QString, RoundTask>, std::size_t> places_;
  std::set<std::size_t> reported_;
  // Held by pointer, so that the references in the signal handlers stay good while the vector
  // grows.
  std::vector<std::unique_ptr<LineWork>> lines_;
  QEventLoop loop_;
  QElapsedTimer timer_;
  LiveTable table_;
  bool stopping_ = false;
};

// Why the round may not write into `folder`; empty when it is the user's own
// or not there yet.
QString foreignFolderProblem(const QString& folder) {
  switch (platform::folderOwnership(folder)) {
    case platform::FolderOwnership::Missing:
    case platform::FolderOwnership::Own: return {};
    case platform::FolderOwnership::SymbolicLink:
      return Text::tr("ctltool: %1 is a symbolic link; a round writes only into folders of its user's own").arg(folder);
    case platform::FolderOwnership::NotFolder: return Text::tr("ctltool: %1 is not a folder").arg(folder);
    case platform::FolderOwnership::Foreign:
      return Text::tr("ctltool: %1 is another user's folder or one others may write; a round writes only into folders "
                      "of its user's own")
          .arg(folder);
  }
  return {};
}

// The first of DIR and the controllers' folders in it the round may not
// write into, made when missing (DIR only); empty when all are the user's own.
QString roundFoldersProblem(const QString& folder, const RoundPlan& plan) {
  if (QString refused = foreignFolderProblem(folder); !refused.isEmpty()) return refused;
  if (!QDir().mkpath(folder)) return Text::tr("ctltool: cannot make the folder %1").arg(folder);
  // Asked again, because the folder may have come into being since the first question, through
  // mkpath() or by another's hand.
  if (QString refused = foreignFolderProblem(folder); !refused.isEmpty()) return refused;
  for (const PlannedController& controller : plan.controllers) {
    // These folders are looked at but not made; the line's process makes one when it comes to its
    // controller.
    if (QString refused = foreignFolderProblem(QDir(folder).filePath(controller.name)); !refused.isEmpty()) return refused;
  }
  return {};
}

}  // namespace

CommandOutcome RunRound(const ToolOptions& options) {
  const RoundPlan plan = ReadRoundPlanFile(options.planPath);
  if (!plan.problems.isEmpty()) {
    QStringList lines;
    for (const QString& problem : plan.problems) lines << QStringLiteral("ctltool: %1: %2").arg(options.planPath, problem);
    // All problems but the last are printed here; the last goes into the failure's text, just
    // above "nothing was run". Of three problems, two are printed and the third is returned.
    for (qsizetype line = 0; line + 1 < lines.size(); ++line) PrintProblem(lines[line]);
    return CommandFailure{ExitBadUsage, lines.last() + u'\n' + Text::tr("ctltool: nothing was run")};
  }
  // Both paths are made absolute, so that a relative name and the full path of the same file
  // compare equal.
  if (!options.reportPath.isEmpty() &&
      QFileInfo(options.reportPath).absoluteFilePath() == QFileInfo(options.planPath).absoluteFilePath()) {
    return CommandFailure{ExitBadUsage,
                          Text::tr("ctltool: --report %1 would replace the plan; nothing was run").arg(options.reportPath)};
  }
  if (const QString refused = roundFoldersProblem(options.outputPath, plan); !refused.isEmpty()) {
    return CommandFailure{ExitFileNotWritten, refused + u'\n' + Text::tr("ctltool: nothing was run")};
  }
  Round round(options, plan);
  return round.run();
}

}  // namespace ctltool
