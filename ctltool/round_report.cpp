#include "ctltool/round_report.h"

#include <QJsonValue>
#include <algorithm>
#include <array>
#include <cmath>

#include "ctltool/tool_options.h"
#include "platform/terminal_text.h"

namespace ctltool {
namespace {

// From worst to least bad.
constexpr std::array kWorstFirst = {ExitInterrupted, ExitFileNotWritten, ExitLinkNotOpened,
                                    ExitNoAnswer,    ExitRefused,        ExitQuestionUnanswered};

std::optional<TaskStatus> statusNamed(const QString& name) {
  for (TaskStatus status : {TaskStatus::Done, TaskStatus::Failed, TaskStatus::Skipped}) {
    if (TaskStatusName(status) == name) return status;
  }
  return std::nullopt;
}

// Columns padded to their widest cell; the last one as it is.
QStringList aligned(const std::vector<QStringList>& rows) {
  QList<qsizetype> widths;
  for (const QStringList& row : rows) {
    for (qsizetype column = 0; column + 1 < row.size(); ++column) {
      if (widths.size() <= column) widths.push_back(0);
      widths[column] = std::max(widths[column], row[column].size());
    }
  }
  QStringList lines;
  for (const QStringList& row : rows) {
    QString line;
    for (qsizetype column = 0; column < row.size(); ++column) {
      line += column + 1 < row.size() ? row[column].leftJustified(widths[column] + 2) : row[column];
    }
    lines << line.trimmed();
  }
  return lines;
}

QString secondsText(double seconds) { return QString::number(seconds, 'f', 1); }

}  // namespace

QString TaskStatusName(TaskStatus status) {
  switch (status) {
    case TaskStatus::Done: return QStringLiteral("done");
    case TaskStatus::Failed: return QStringLiteral("failed");
    case TaskStatus::Skipped: return QStringLiteral("skipped");
  }
  return QStringLiteral("failed");
}

QJsonObject TaskResult::toJson() const {
  QJsonObject fields{{QStringLiteral("name"), name},
                     {QStringLiteral("task"), RoundTaskName(task)},
                     {QStringLiteral("status"), TaskStatusName(status)},
                     {QStringLiteral("exitCode"), exitCode},
                     {QStringLiteral("file"), file},
                     {QStringLiteral("bytes"), static_cast<qint64>(bytes)},
                     {QStringLiteral("seconds"), std::round(seconds * 1000) / 1000},
                     {QStringLiteral("error"), error}};
  if (resumedFrom != 0) fields.insert(QStringLiteral("resumedFrom"), static_cast<qint64>(resumedFrom));
  if (!note.isEmpty()) fields.insert(QStringLiteral("note"), note);
  return fields;
}

std::optional<TaskResult> TaskResult::fromJson(const QJsonObject& fields) {
  TaskResult result;
  result.name = fields.value(QStringLiteral("name")).toString();
  const auto task = RoundTaskNamed(fields.value(QStringLiteral("task")).toString());
  const auto status = statusNamed(fields.value(QStringLiteral("status")).toString());
  if (result.name.isEmpty() || !task || !status) return std::nullopt;
  result.task = *task;
  result.status = *status;
  result.exitCode = fields.value(QStringLiteral("exitCode")).toInt();
  result.file = fields.value(QStringLiteral("file")).toString();
  result.bytes = static_cast<uint64_t>(std::max<qint64>(0, fields.value(QStringLiteral("bytes")).toInteger()));
  result.seconds = fields.value(QStringLiteral("seconds")).toDouble();
  result.error = fields.value(QStringLiteral("error")).toString();
  result.resumedFrom = static_cast<uint64_t>(std::max<qint64>(0, fields.value(QStringLiteral("resumedFrom")).toInteger()));
  result.note = fields.value(QStringLiteral("note")).toString();
  return result;
}

int WorseExitCode(int first, int second) {
  if (first == ExitDone) return second;
  if (second == ExitDone) return first;
  auto rank = [](int code) { return std::ranges::find(kWorstFirst, code) - kWorstFirst.begin(); };
  return rank(second) < rank(first) ? second : first;
}

int RoundExitCode(const std::vector<TaskResult>& results) {
  int worst = ExitDone;
  for (const TaskResult& result : results) {
    if (result.status != TaskStatus::Failed) continue;
    // A failure without a code of its own still fails the round.
    worst = WorseExitCode(worst, result.exitCode == ExitDone ? ExitLinkNotOpened : result.exitCode);
  }
  return worst;
}

QStringList SummaryTable(const std::vector<TaskResult>& results) {
  std::vector<QStringList> rows{{QStringLiteral("name"), QStringLiteral("task"), QStringLiteral("status"),
                                 QStringLiteral("exit"), QStringLiteral("bytes"), QStringLiteral("seconds"),
                                 QStringLiteral("file or error")}};
  int done = 0;
  int skipped = 0;
  int failed = 0;
  for (const TaskResult& result : results) {
    const bool failure = result.status == TaskStatus::Failed;
    done += result.status == TaskStatus::Done ? 1 : 0;
    skipped += result.status == TaskStatus::Skipped ? 1 : 0;
    failed += failure ? 1 : 0;
    rows.push_back({platform::terminalText(result.name), RoundTaskName(result.task), TaskStatusName(result.status),
                    QString::number(result.exitCode), QString::number(result.bytes), secondsText(result.seconds),
                    platform::terminalText(failure ? result.error : result.file)});
  }
  QStringList lines = aligned(rows);
  lines << QStringLiteral("%1 tasks: %2 done, %3 skipped as done before, %4 failed; exit code %5")
               .arg(results.size())
               .arg(done)
               .arg(skipped)
               .arg(failed)
               .arg(RoundExitCode(results));
  return lines;
}

QString FinishedTaskLine(const TaskResult& result) {
  QString line = QStringLiteral("%1 %2 %3").arg(TaskStatusName(result.status), result.name, RoundTaskName(result.task));
  if (result.status == TaskStatus::Failed) {
    line += QStringLiteral(" (exit %1): %2").arg(result.exitCode).arg(result.error);
  } else {
    line += QStringLiteral(": %1 bytes, %2 s").arg(result.bytes).arg(secondsText(result.seconds));
    if (result.resumedFrom != 0) line += QStringLiteral(", went on from byte %1").arg(result.resumedFrom);
  }
  return platform::terminalText(line);
}

QString RateText(double bytesPerSecond) {
  if (bytesPerSecond >= 1e6) return QStringLiteral("%1 MB/s").arg(bytesPerSecond / 1e6, 0, 'f', 1);
  if (bytesPerSecond >= 1e3) return QStringLiteral("%1 KB/s").arg(bytesPerSecond / 1e3, 0, 'f', 1);
  return QStringLiteral("%1 B/s").arg(bytesPerSecond, 0, 'f', 0);
}

}  // namespace ctltool
