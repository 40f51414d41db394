// `ctltool round-line`: one line of a round, in a process of its own. The
// link opens once; the controllers' tasks run in the plan's order on it, each
// through the command a user would give, and each tells how it went.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <csignal>
#include <cstdio>

#include "ctltool/commands.h"
#include "ctltool/console_host.h"
#include "ctltool/round_command.h"
#include "ctltool/round_report.h"
#include "platform/output_file.h"

namespace ctltool {
namespace {

// A job names a line and its controllers; a few kilobytes.
constexpr qint64 kJobRoom = 4 * 1024 * 1024;

// One JSON object a line on standard output, at once.
void tell(const QJsonObject& event) {
  const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
  std::fflush(stdout);
}

// A read's progress as events: five a second at most, and the last.
class ProgressEvents final : public ctlaccess::TransferView {
 public:
  void showBytes(uint64_t done, uint64_t total) override {
    if (done < total && told_.isValid() && told_.elapsed() < 200) return;
    told_.start();
    tell({{QStringLiteral("event"), QStringLiteral("bytes")},
          {QStringLiteral("done"), static_cast<qint64>(done)},
          {QStringLiteral("total"), static_cast<qint64>(total)}});
  }

 private:
  QElapsedTimer told_;
};

struct LineJob {
  RoundLine line;
  std::vector<PlannedController> controllers;
};

// The job on standard input, checked as the plan was.
std::optional<LineJob> readJob(QString& problem) {
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) {
    problem = QStringLiteral("cannot read the job");
    return std::nullopt;
  }
  const QByteArray text = input.read(kJobRoom + 1);
  const QJsonObject job = QJsonDocument::fromJson(text).object();
  const auto line = ParseRoundLine(job.value(QStringLiteral("line")).toString());
  if (text.size() > kJobRoom || !line) {
    problem = QStringLiteral("no job for a line on standard input");
    return std::nullopt;
  }
  LineJob parsed{*line, {}};
  for (const QJsonValue& entry : job.value(QStringLiteral("controllers")).toArray()) {
    const QJsonObject fields = entry.toObject();
    PlannedController controller;
    controller.name = fields.value(QStringLiteral("name")).toString();
    const int net = fields.value(QStringLiteral("net")).toInt();
    controller.net = static_cast<uint8_t>(net);
    controller.line = *line;
    for (const QJsonValue& word : fields.value(QStringLiteral("tasks")).toArray()) {
      const auto task = RoundTaskNamed(word.toString());
      if (!task) {
        problem = QStringLiteral("unknown task \"%1\" in the job").arg(word.toString());
        return std::nullopt;
      }
      controller.tasks.push_back(*task);
    }
    if (!IsControllerName(controller.name) || net < 1 || net > 250) {
      problem = QStringLiteral("a bad controller in the job");
      return std::nullopt;
    }
    parsed.controllers.push_back(std::move(controller));
  }
  return parsed;
}

// The options of one task, from the line's.
ToolOptions taskOptions(const ToolOptions& line, const PlannedController& controller, RoundTask task,
                        const QString& file) {
  ToolOptions options = line;
  options.netNumber = controller.net;
  options.json = true;
  switch (task) {
    case RoundTask::Journal:
    case RoundTask::Flash:
      options.command = task == RoundTask::Journal ? Command::Journal : Command::Flash;
      options.outputPath = file;
      options.resume = true;
      break;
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

// The object a command printed with --json, written whole to `file`.
QString writeJsonFile(const QString& printed, const QString& file) {
  const QJsonDocument document = QJsonDocument::fromJson(printed.toUtf8());
  if (!document.isObject()) return QStringLiteral("no result to write to %1").arg(file);
  const QByteArray text = document.toJson(QJsonDocument::Indented);
  platform::OutputFile output(file, false);
  if (!output.open() || !output.write(text.constData(), static_cast<std::size_t>(text.size())) || !output.commit()) {
    return output.errorText();
  }
  return {};
}

class LineRun {
 public:
  LineRun(const ToolOptions& options, const LineJob& job)
      : folder_(options.outputPath),
        job_(job),
        out_(&printed_),
        lineOptions_(lineOptions(options, job.line)),
        session_(lineOptions_, out_, view_) {}

  // Every task's result told; the exit code a round would give for them.
  int run() {
    const int opened = session_.open();
    std::vector<TaskResult> results;
    for (const PlannedController& controller : job_.controllers) {
      for (RoundTask task : controller.tasks) {
        TaskResult result = opened == ExitDone ? runTask(controller, task) : notRun(controller, task, opened);
        tell(result.toJson());
        results.push_back(std::move(result));
      }
    }
    if (opened == ExitDone) session_.close();
    return RoundExitCode(results);
  }

 private:
  static ToolOptions lineOptions(const ToolOptions& options, const RoundLine& line) {
    ToolOptions link = options;
    link.port = line.port;
    link.device = line.device;
    link.phone = line.phone;
    link.progress = false;
    link.stats = false;
    return link;
  }

  TaskResult notRun(const PlannedController& controller, RoundTask task, int code) {
    TaskResult result;
    result.name = controller.name;
    result.task = task;
    result.exitCode = code;
    if (opening_.isEmpty()) opening_ = session_.takeProblems().join(QStringLiteral("; "));
    result.error = opening_;
    return result;
  }

  TaskResult runTask(const PlannedController& controller, RoundTask task) {
    tell({{QStringLiteral("event"), QStringLiteral("task")},
          {QStringLiteral("name"), controller.name},
          {QStringLiteral("task"), RoundTaskName(task)}});
    TaskResult result;
    result.name = controller.name;
    result.task = task;
    if (session_.interrupted()) {
      result.exitCode = ExitInterrupted;
      result.error = QStringLiteral("stopped before it began");
      return result;
    }
    QElapsedTimer timer;
    timer.start();
    const QString folder = QDir(folder_).filePath(controller.name);
    const QString file = QDir(folder).filePath(RoundTaskFile(task));
    if (!QDir().mkpath(folder)) {
      result.exitCode = ExitFileNotWritten;
      result.error = QStringLiteral("cannot make the folder %1").arg(folder);
      return result;
    }
    const qsizetype from = printed_.size();
    result.exitCode = session_.run(taskOptions(lineOptions_, controller, task, file));
    const QString output = printed_.mid(from);
    QStringList problems = session_.takeProblems();
    result.note = session_.takeNotes().join(QStringLiteral("; "));
    if (result.exitCode == ExitDone) {
      if (task == RoundTask::Journal || task == RoundTask::Flash) {
        const QJsonObject fields = QJsonDocument::fromJson(output.toUtf8()).object();
        result.resumedFrom = static_cast<uint64_t>(fields.value(QStringLiteral("resumedFrom")).toInteger());
        if (result.resumedFrom != 0) result.note.clear();
      } else if (const QString problem = writeJsonFile(output, file); !problem.isEmpty()) {
        result.exitCode = ExitFileNotWritten;
        problems << QStringLiteral("ctltool: %1").arg(problem);
      }
    }
    result.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    if (result.exitCode != ExitDone) {
      result.error = problems.isEmpty() ? QStringLiteral("failed with exit code %1").arg(result.exitCode)
                                        : problems.join(QStringLiteral("; "));
      return result;
    }
    result.status = TaskStatus::Done;
    result.file = file;
    result.bytes = static_cast<uint64_t>(QFileInfo(file).size());
    return result;
  }

  QString folder_;
  const LineJob& job_;
  QString printed_;
  QTextStream out_;
  ProgressEvents view_;
  ToolOptions lineOptions_;
  LinkSession session_;
  QString opening_;
};

}  // namespace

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

int RunRoundLine(const ToolOptions& options) {
  // A round that has gone leaves no reader of the events: the line still
  // ends its read as Ctrl+C ends it, keeping what came whole.
  std::signal(SIGPIPE, SIG_IGN);
  QString problem;
  const std::optional<LineJob> job = readJob(problem);
  if (!job) {
    PrintProblem(QStringLiteral("ctltool: %1").arg(problem));
    return ExitBadUsage;
  }
  LineRun line(options, *job);
  return line.run();
}

}  // namespace ctltool
