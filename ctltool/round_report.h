#pragma once
// What became of each task of a round: the report's JSON lines, the summary
// table and the round's exit code.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "ctlaccess/services/clock_drift.h"
#include "ctltool/round_plan.h"
#include "platform/expected.h"

namespace ctltool {

enum class TaskStatus {
  Done,
  Skipped,     // done by an earlier round
  Failed,
  Stopped,     // stopped in the middle; a read keeps what came whole
  NotStarted,  // the round was stopped, or its line's process ended, before it began
};

// A clock task's visit: the offset read, and what the visits of the
// controller's clock.jsonl make of it.
struct ClockFindings {
  double offset = 0;
  double uncertainty = 0;
  ctlaccess::ClockAssessment assessment;
};

struct TaskResult {
  QString name;
  RoundTask task = RoundTask::Journal;
  TaskStatus status = TaskStatus::NotStarted;
  int exitCode = 0;
  QString file;              // the task's file (when done or skipped)
  uint64_t bytes = 0;        // its length
  double seconds = 0;
  QString error;             // what failed, one line
  uint64_t resumedFrom = 0;  // a read that went on: the bytes an earlier round kept
  uint64_t kept = 0;         // a read that did not end: the bytes its partial file keeps
  QString note;              // a read that started over: why
  std::optional<ClockFindings> clock;  // a clock task done

  // One line of the report: name, task, status, exitCode, file, bytes,
  // seconds, error, and resumedFrom, kept and note when they say something.
  QJsonObject toJson() const;
  static std::optional<TaskResult> fromJson(const QJsonObject& fields);
};

QString TaskStatusName(TaskStatus status);
// "offset +2.503 s ± 0.004 s, drift +10012.0 ± 41.0 ppm, DRIFT FLAGGED".
QString ClockFindingsText(const ClockFindings& clock);

// Where a finished task's file is vouched for: FILE.done beside it holds the
// file's length and SHA-256 as the task left it. A later round skips the
// task only while the file still matches; any other file at the name, a
// planted one included, is read or asked again and replaced.
QString TaskDoneRecordPath(const QString& file);
// Writes the record of `file` as it is now.
platform::Expected<platform::Done> RecordTaskDone(const QString& file);
// Whether `file` and its record are this user's own and still match.
bool TaskDoneBefore(const QString& file);

// 0 when every task is done or was before; otherwise the worst code among
// the others: a stop (130, 143, 129), a file not written (5), a link not
// opened (2), no answer or a line lost (3), refused (4), a question
// unanswered (6), an internal failure (70).
int RoundExitCode(const std::vector<TaskResult>& results);
// The worse of two exit codes in that order; 0 is no failure.
int WorseExitCode(int first, int second);

// The summary: a row per task (name, task, status, exit code, bytes,
// seconds, and the file or what failed), then one line of totals. The last
// column is wrapped to fit `width` characters.
QStringList SummaryTable(const std::vector<TaskResult>& results, qsizetype width);

// A finished task as the live table leaves it above itself.
QString FinishedTaskLine(const TaskResult& result);

// A rate in bytes a second, "12.3 KB/s".
QString RateText(double bytesPerSecond);

}  // namespace ctltool
