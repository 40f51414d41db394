// `ctltool round-line`: one line of a round, in a process of its own. The
// link opens once; the controllers' tasks run in the plan's order on it, each
// through the command a user would give, and each tells how it went.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>

#include "ctlaccess/services/clock_log.h"
#include "ctltool/console_host.h"
#include "ctltool/exit_codes.h"
#include "ctltool/link_session.h"
#include "ctltool/round_command.h"
#include "ctltool/round_report.h"
#include "ctltool/tool_text.h"
#include "platform/child_process.h"
#include "platform/output_file.h"
#include "platform/stop_signals.h"
#include "wire/protocol.h"

namespace ctltool {
namespace {

// A job names a line and its controllers; a few kilobytes.
constexpr qint64 kJobRoom = 4 * 1024 * 1024;

// One JSON object a line on standard output, at once.
void tell(const QJsonObject& event) {
  // Compact JSON holds no line break, so the one added here marks the event's end for the round,
  // which reads whole lines.
  const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
  // Standard output is a pipe here and would be buffered in blocks; unflushed, the events would
  // reach the round late and in bunches.
  std::fflush(stdout);
}

// A read's progress as events: five a second at most, and the last.
class ProgressEvents final : public ctlaccess::TransferView {
 public:
  void showBytes(uint64_t done, uint64_t total) override {
    // The first call passes because the timer has not been started, and the last because `done`
    // has reached `total`. Between them, a call less than 200 ms after the last event is dropped.
    if (done < total && told_.isValid() && told_.elapsed() < 200) return;
    told_.start();
    tell({{QStringLiteral("event"), QStringLiteral("bytes")},
          {QStringLiteral("done"), static_cast<qint64>(done)},
          {QStringLiteral("total"), static_cast<qint64>(total)}});
  }

 private:
  QElapsedTimer told_;
};

// The job once checked. Its controllers all carry the job's own line, since the job names it once
// for all of them.
struct LineJob {
  RoundLine line;
  std::vector<PlannedController> controllers;
};

// The job on standard input, checked as the plan was.
platform::Expected<LineJob> readJob() {
  auto problem = [](const QString& text) { return platform::Problem{text, {}}; };
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) return problem(Text::tr("cannot read the job"));
  // One byte more than the room, so that a job too large can be told from one that just fits.
  const QByteArray text = input.read(kJobRoom + 1);
  // Text that is no JSON object gives an empty one, whose line is an empty string for
  // ParseRoundLine() to judge.
  const QJsonObject job = QJsonDocument::fromJson(text).object();
  const auto line = ParseRoundLine(job.value(QStringLiteral("line")).toString());
  if (text.size() > kJobRoom || !line) return problem(Text::tr("no job for a line on standard input"));
  LineJob parsed{*line, {}};
  for (const QJsonValue& entry : job.value(QStringLiteral("controllers")).toArray()) {
    const QJsonObject fields = entry.toObject();
    PlannedController controller;
    controller.name = fields.value(QStringLiteral("name")).toString();
    // Kept as an int for the check below. A number of 289 would become 33 in the eight bits of
    // controller.net and could pass for a good one.
    const int net = fields.value(QStringLiteral("net")).toInt();
    controller.net = static_cast<uint8_t>(net);
    controller.line = *line;
    for (const QJsonValue& word : fields.value(QStringLiteral("tasks")).toArray()) {
      const auto task = RoundTaskNamed(word.toString());
      // One bad word or controller refuses the whole job, before the link is opened.
      if (!task) return problem(Text::tr("unknown task \"%1\" in the job").arg(word.toString()));
      controller.tasks.push_back(*task);
    }
    if (!IsControllerName(controller.name) || !wire::isNetNumber(net)) return problem(Text::tr("a bad controller in the job"));
    parsed.controllers.push_back(std::move(controller));
  }
  return parsed;
}

// The options of one task, from the line's.
ToolOptions taskOptions(const ToolOptions& line, const PlannedController& controller, RoundTask task,
                        const QString& file) {
  // A copy, so that what one task sets, such as setClock, does not carry over to the next.
  ToolOptions options = line;
  options.netNumber = controller.net;
  switch (task) {
    case RoundTask::Journal:
    case RoundTask::Flash:
      options.command = task == RoundTask::Journal ? Command::Journal : Command::Flash;
      options.outputPath = file;
      // A read cut short in an earlier round goes on from what it kept.
      options.resume = true;
      // The round found no file of this task done before: whatever stands at
      // the name is replaced, never followed.
      options.force = true;
      break;
    // No output file is set for this task, nor for the clock and power tasks: runTask() writes
    // their values as JSON itself.
    case RoundTask::Info: options.command = Command::Info; break;
    case RoundTask::Clock: options.command = Command::Clock; break;
    case RoundTask::ClockSet:
      options.command = Command::Clock;
      options.setClock = true;
      break;
    case RoundTask::Power: options.command = Command::Power; break;
  }
  return options;
}

// Runs the job's tasks over one session. The session hands its notes to a callback that gathers
// them in notes_, from which runTask() makes the result's note.
class LineRun {
 public:
  LineRun(const ToolOptions& options, const LineJob& job)
      : folder_(options.outputPath),
        job_(job),
        lineOptions_(lineOptions(options, job)),
        session_(lineOptions_, &view_, [this](const QString& text) { notes_ << text; }) {}

  // Every task's result told; the exit code a round would give for them.
  int run() {
    // When the link does not open, each task is still told, as failed with the link's own error
    // and exit code, so the round has a result for all of them.
    const auto opened = session_.open();
    std::vector<TaskResult> results;
    for (const PlannedController& controller : job_.controllers) {
      for (RoundTask task : controller.tasks) {
        TaskResult result = opened ? runTask(controller, task) : notRun(controller, task, opened.failure());
        // Told as soon as the task ends, so if this process dies later the round keeps what was
        // done.
        tell(result.toJson());
        results.push_back(std::move(result));
      }
    }
    if (opened) session_.close();
    return RoundExitCode(results);
  }

 private:
  // Static because it is called from the constructor's initializer list, before the later members
  // exist.
  static ToolOptions lineOptions(const ToolOptions& options, const LineJob& job) {
    const RoundLine& line = job.line;
    ToolOptions link = options;
    // One trace a line, in the folder of its first controller, by the name given.
    if (!options.tracePath.isEmpty() && !job.controllers.empty()) {
      const QString folder = QDir(options.outputPath).filePath(job.controllers.front().name);
      // The folder is made now, because the trace's path goes to the session before runTask()
      // makes any controller's folder.
      QDir().mkpath(folder);
      // With the folder "out", a first controller k1 and a trace "logs/t.bin", the trace goes to
      // "out/k1/t.bin".
      link.tracePath = QDir(folder).filePath(QFileInfo(options.tracePath).fileName());
    }
    link.port = line.port;
    link.device = line.device;
    link.phone = line.phone;
    // The round draws its own table from the events, so the progress and statistics options are
    // off for the link.
    link.progress = false;
    link.stats = false;
    return link;
  }

  static TaskResult notRun(const PlannedController& controller, RoundTask task, const CommandFailure& opening) {
    TaskResult result;
    result.name = controller.name;
    result.task = task;
    // Failed rather than NotStarted, since an error and not a stop kept it from running; no "task"
    // event goes before it.
    result.status = TaskStatus::Failed;
    result.exitCode = opening.exitCode;
    result.error = opening.text;
    return result;
  }

  TaskResult runTask(const PlannedController& controller, RoundTask task) {
    // Told before the work, so that the round's table shows the task while it runs.
    tell({{QStringLiteral("event"), QStringLiteral("task")},
          {QStringLiteral("name"), controller.name},
          {QStringLiteral("task"), RoundTaskName(task)}});
    TaskResult result;
    result.name = controller.name;
    result.task = task;
    // Asked before each task. After a stop the tasks left come through here one by one, told as
    // not started without use of the link.
    if (platform::StopSignals::received() != platform::StopRequest::None) {
      result.status = TaskStatus::NotStarted;
      result.exitCode = StoppedExitCode();
      result.error = Text::tr("the round was stopped before this task began");
      return result;
    }
    // The task's file, its record or its clock visit could not be written.
    const auto notWritten = [&result](const QString& error) {
      result.status = TaskStatus::Failed;
      result.exitCode = ExitFileNotWritten;
      result.error = error;
      return result;
    };
    const auto fileNotWritten = [&notWritten](const platform::Problem& problem) {
      return notWritten(QStringLiteral("ctltool: %1").arg(FileProblemText(problem)));
    };
    QElapsedTimer timer;
    timer.start();
    const QString folder = QDir(folder_).filePath(controller.name);
    const QString file = QDir(folder).filePath(RoundTaskFile(task));
    if (!QDir().mkpath(folder)) return notWritten(Text::tr("ctltool: cannot make the folder %1").arg(folder));
    const ToolOptions options = taskOptions(lineOptions_, controller, task, file);
    // Drops the notes of the task before, and those made while the link opened.
    notes_.clear();
    const CommandOutcome outcome = session_.run(options);
    // Taken right after the command, so writing the JSON file and the records below is not
    // counted.
    result.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    result.note = notes_.join(QStringLiteral("; "));
    if (!outcome) {
      const CommandFailure& failure = outcome.failure();
      // A stop code means the user ended the read, which is told apart from a fault. Either way
      // the task leaves without RecordTaskDone().
      result.status = IsStopCode(failure.exitCode) ? TaskStatus::Stopped : TaskStatus::Failed;
      result.exitCode = failure.exitCode;
      result.error = failure.text;
      result.kept = failure.keptBytes;
      return result;
    }
    // A FileRead means the command has written the file itself; other outcomes are values, written
    // below as JSON.
    if (const auto* read = std::get_if<FileRead>(&*outcome)) {
      result.resumedFrom = read->resumedFrom;
      if (result.resumedFrom != 0) result.note.clear();
    } else {
      const QByteArray text = QJsonDocument(JsonFields(*outcome, options.command)).toJson(QJsonDocument::Indented);
      if (const auto written = platform::WriteWholeFile(file, text, platform::Replacing::Allowed); !written) {
        return fileNotWritten(written.failure());
      }
    }
    // Recorded after the file is in place: a record made earlier could stand for a file that was
    // never finished.
    if (const auto recorded = RecordTaskDone(file); !recorded) return fileNotWritten(recorded.failure());
    if (RoundTaskIsVisit(task)) {
      auto clock = visitClock(folder, *outcome);
      if (!clock) return fileNotWritten(clock.failure());
      result.clock = *clock;
    }
    // Done is set at the very end, so a failed write of the file, the record or the clock log
    // leaves the result Failed.
    result.status = TaskStatus::Done;
    result.file = file;
    result.bytes = static_cast<uint64_t>(QFileInfo(file).size());
    return result;
  }

  // Appends this visit to the controller's clock.jsonl and judges the clock
  // from every visit it holds.
  platform::Expected<ClockFindings> visitClock(const QString& folder, const CommandValue& value) const {
    const auto* read = std::get_if<ClockRead>(&value);
    const auto* set = std::get_if<ClockSet>(&value);
    // The value must be a ClockRead or a ClockSet, or `set` would be null here; runTask() calls
    // this for visit tasks only. After a set, the offset used is `corrected`.
    const ctlaccess::ClockOffset& offset = read != nullptr ? read->offset : set->corrected;
    ctlaccess::ClockVisit visit;
    visit.pcTime = offset.atUtc;
    // Seconds made into milliseconds and rounded: a time of 1000.0 with an offset of 2.5 gives
    // 1002500.
    const auto controllerMs = static_cast<qint64>(std::llround((offset.at + offset.offset) * 1000));
    visit.controllerTime = QDateTime::fromMSecsSinceEpoch(controllerMs, Qt::UTC);
    visit.offset = offset.offset;
    visit.uncertainty = offset.uncertainty;
    visit.set = set != nullptr;
    if (set != nullptr) visit.setUncertainty = set->setUncertainty;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kClockLogFile));
    // Appended before the log is read, so that this visit counts in the judgement.
    if (auto appended = ctlaccess::AppendClockVisit(path, visit); !appended) return appended.failure();
    const auto log = ctlaccess::ReadClockLog(path);
    if (!log) return log.failure();
    // The offset and its uncertainty are this visit's own; the assessment rests on the whole log.
    return ClockFindings{offset.offset, offset.uncertainty,
                         ctlaccess::AssessClock(log->visits, lineOptions_.clockThresholds)};
  }

  QString folder_;
  // A reference to the job in RunRoundLine(), which outlives this object.
  const LineJob& job_;
  ProgressEvents view_;
  ToolOptions lineOptions_;
  QStringList notes_;
  // Declared last, because it is built from lineOptions_, view_ and a callback that fills notes_.
  // Members are made in the order declared and destroyed in reverse, so these are there for as
  // long as the session is.
  LinkSession session_;
};

}  // namespace

// The counterpart of readJob(); the keys in the two must agree. The line goes as its text alone,
// and the child parses it again for the port, device or number.
QJsonObject RoundLineJob(const RoundLine& line, const std::vector<PlannedController>& controllers) {
  QJsonArray entries;
  for (const PlannedController& controller : controllers) {
    QJsonArray tasks;
    for (RoundTask task : controller.tasks) tasks.append(RoundTaskName(task));
    entries.append(QJsonObject{{QStringLiteral("name"), controller.name},
                               {QStringLiteral("net"), int{controller.net}},
                               {QStringLiteral("tasks"), tasks}});
  }
  return {{QStringLiteral("line"), line.text}, {QStringLiteral("controllers"), entries}};
}

CommandOutcome RunRoundLine(const ToolOptions& options) {
  // A round that has gone leaves no reader of the events: the line still
  // ends its read as Ctrl+C ends it, keeping what came whole.
  platform::ignoreBrokenPipe();
  const auto job = readJob();
  if (!job) return CommandFailure{ExitBadUsage, QStringLiteral("ctltool: %1").arg(job.failure().text)};
  // LineRun keeps a reference to the job, so `job` has to stay until the run is over.
  LineRun line(options, *job);
  // Failed tasks do not make this a CommandFailure: they have been told as results, and the exit
  // code sums them up.
  return LineServed{line.run()};
}

}  // namespace ctltool
