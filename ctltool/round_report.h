#pragma once
// What became of each task of a round: the report's JSON lines, the summary
// table and the round's exit code.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "ctltool/round_plan.h"

namespace ctltool {

enum class TaskStatus { Done, Failed, Skipped };  // skipped: done by an earlier round

struct TaskResult {
  QString name;
  RoundTask task = RoundTask::Journal;
  TaskStatus status = TaskStatus::Failed;
  int exitCode = 0;
  QString file;          // the task's file (when done or skipped)
  uint64_t bytes = 0;    // its length
  double seconds = 0;
  QString error;         // what failed, one line
  uint64_t resumedFrom = 0;  // a read that went on: the bytes an earlier round kept
  QString note;          // a read that started over: why

  // One line of the report: name, task, status, exitCode, file, bytes,
  // seconds, error, and resumedFrom and note when they say something.
  QJsonObject toJson() const;
  static std::optional<TaskResult> fromJson(const QJsonObject& fields);
};

QString TaskStatusName(TaskStatus status);

// 0 when every task is done; otherwise the worst code among the failed
// tasks: stopped (130), a file not written (5), a link not opened (2), no
// answer or a line lost (3), refused (4), a question unanswered (6).
int RoundExitCode(const std::vector<TaskResult>& results);
// The worse of two exit codes in that order; 0 is no failure.
int WorseExitCode(int first, int second);

// The summary: a row per task (name, task, status, exit code, bytes,
// seconds, and the file or what failed), then one line of totals.
QStringList SummaryTable(const std::vector<TaskResult>& results);

// A finished task as the live table leaves it above itself.
QString FinishedTaskLine(const TaskResult& result);

// A rate in bytes a second, "12.3 KB/s".
QString RateText(double bytesPerSecond);

}  // namespace ctltool
