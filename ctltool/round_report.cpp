#include "ctltool/round_report.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <array>
#include <cmath>

#include "ctltool/exit_codes.h"
#include "ctltool/tool_text.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"
#include "platform/terminal_text.h"

namespace ctltool {
namespace {

// From worst to least bad, after the stops.
constexpr std::array kWorstFirst = {ExitFileNotWritten, ExitLinkNotOpened,      ExitNoAnswer,
                                    ExitRefused,        ExitQuestionUnanswered, ExitInternalFailure};

constexpr std::array kStatuses = {TaskStatus::Done, TaskStatus::Skipped, TaskStatus::Failed, TaskStatus::Stopped,
                                  TaskStatus::NotStarted};

std::optional<TaskStatus> statusNamed(const QString& name) {
  for (const TaskStatus status : kStatuses) {
    if (TaskStatusName(status) == name) return status;
  }
  return std::nullopt;
}

QString secondsText(double seconds) { return QString::number(seconds, 'f', 1); }

// The status as the summary tells it; the report keeps TaskStatusName's words.
QString statusText(TaskStatus status) {
  switch (status) {
    case TaskStatus::Done: return Text::tr("done");
    case TaskStatus::Skipped: return Text::tr("skipped");
    case TaskStatus::Failed: return Text::tr("failed");
    case TaskStatus::Stopped: return Text::tr("stopped");
    case TaskStatus::NotStarted: return Text::tr("not started");
  }
  return {};
}

bool failedOrStopped(TaskStatus status) {
  return status == TaskStatus::Failed || status == TaskStatus::Stopped || status == TaskStatus::NotStarted;
}

// What the last column of a task's row tells.
QString outcomeText(const TaskResult& result) {
  switch (result.status) {
    case TaskStatus::Done:
      if (result.clock) return QStringLiteral("%1: %2").arg(result.file, ClockFindingsText(*result.clock));
      return result.file;
    case TaskStatus::Skipped: return result.file;
    case TaskStatus::Stopped:
      return result.kept != 0 ? Text::tr("%1 bytes kept; --resume or the same round goes on").arg(result.kept)
                              : result.error;
    case TaskStatus::Failed:
    case TaskStatus::NotStarted: break;
  }
  if (result.kept != 0) return Text::tr("%1 (%2 bytes kept)").arg(result.error).arg(result.kept);
  return result.error;
}

// `text` cut into pieces of at most `width` characters, at blanks where it can.
QStringList pieces(const QString& text, qsizetype width) {
  QStringList lines;
  QString rest = text;
  while (rest.size() > width && width > 0) {
    qsizetype cut = rest.lastIndexOf(u' ', width);
    if (cut <= 0) cut = width;
    lines << rest.left(cut);
    rest = rest.mid(cut).trimmed();
  }
  lines << rest;
  return lines;
}

QString signedNumber(double value, int decimals) {
  return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', decimals);
}

QJsonObject clockFields(const ClockFindings& clock) {
  const ctlaccess::ClockAssessment& assessed = clock.assessment;
  QJsonObject fields{{QStringLiteral("offset"), clock.offset},
                     {QStringLiteral("uncertainty"), clock.uncertainty},
                     {QStringLiteral("offsetFlagged"), assessed.offsetFlagged},
                     {QStringLiteral("driftFlagged"), assessed.driftFlagged}};
  if (assessed.drift) {
    fields.insert(QStringLiteral("driftPpm"), assessed.drift->ppm);
    fields.insert(QStringLiteral("driftUncertaintyPpm"), assessed.drift->uncertaintyPpm);
    fields.insert(QStringLiteral("driftFrom"), assessed.drift->from.toString(Qt::ISODateWithMs));
    fields.insert(QStringLiteral("driftSinceSet"), assessed.drift->sinceSet);
  }
  return fields;
}

ClockFindings clockFindingsOf(const QJsonObject& fields) {
  ClockFindings clock;
  clock.offset = fields.value(QStringLiteral("offset")).toDouble();
  clock.uncertainty = fields.value(QStringLiteral("uncertainty")).toDouble();
  clock.assessment.offset = clock.offset;
  clock.assessment.offsetFlagged = fields.value(QStringLiteral("offsetFlagged")).toBool();
  clock.assessment.driftFlagged = fields.value(QStringLiteral("driftFlagged")).toBool();
  if (fields.contains(QStringLiteral("driftPpm"))) {
    ctlaccess::ClockDrift drift;
    drift.ppm = fields.value(QStringLiteral("driftPpm")).toDouble();
    drift.uncertaintyPpm = fields.value(QStringLiteral("driftUncertaintyPpm")).toDouble();
    drift.from = QDateTime::fromString(fields.value(QStringLiteral("driftFrom")).toString(), Qt::ISODateWithMs);
    drift.sinceSet = fields.value(QStringLiteral("driftSinceSet")).toBool();
    clock.assessment.drift = drift;
  }
  return clock;
}

}  // namespace

QString ClockFindingsText(const ClockFindings& clock) {
  QStringList parts{Text::tr("offset %1 s ± %2 s").arg(signedNumber(clock.offset, 3), QString::number(clock.uncertainty, 'f', 3))};
  if (const auto& drift = clock.assessment.drift) {
    parts << Text::tr("drift %1 ± %2 ppm").arg(signedNumber(drift->ppm, 1), QString::number(drift->uncertaintyPpm, 'f', 1));
  }
  if (clock.assessment.offsetFlagged) parts << Text::tr("OFFSET FLAGGED");
  if (clock.assessment.driftFlagged) parts << Text::tr("DRIFT FLAGGED");
  return parts.join(QStringLiteral(", "));
}

QString TaskStatusName(TaskStatus status) {
  switch (status) {
    case TaskStatus::Done: return QStringLiteral("done");
    case TaskStatus::Skipped: return QStringLiteral("skipped");
    case TaskStatus::Failed: return QStringLiteral("failed");
    case TaskStatus::Stopped: return QStringLiteral("stopped");
    case TaskStatus::NotStarted: return QStringLiteral("not-started");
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
  if (kept != 0) fields.insert(QStringLiteral("kept"), static_cast<qint64>(kept));
  if (!note.isEmpty()) fields.insert(QStringLiteral("note"), note);
  if (clock) fields.insert(QStringLiteral("clock"), clockFields(*clock));
  return fields;
}

std::optional<TaskResult> TaskResult::fromJson(const QJsonObject& fields) {
  TaskResult result;
  result.name = fields.value(QStringLiteral("name")).toString();
  const auto task = RoundTaskNamed(fields.value(QStringLiteral("task")).toString());
  const auto status = statusNamed(fields.value(QStringLiteral("status")).toString());
  if (result.name.isEmpty() || !task || !status) return std::nullopt;
  auto count = [&fields](const char* key) {
    return static_cast<uint64_t>(std::max<qint64>(0, fields.value(QLatin1String(key)).toInteger()));
  };
  result.task = *task;
  result.status = *status;
  result.exitCode = fields.value(QStringLiteral("exitCode")).toInt();
  result.file = fields.value(QStringLiteral("file")).toString();
  result.bytes = count("bytes");
  result.seconds = fields.value(QStringLiteral("seconds")).toDouble();
  result.error = fields.value(QStringLiteral("error")).toString();
  result.resumedFrom = count("resumedFrom");
  result.kept = count("kept");
  result.note = fields.value(QStringLiteral("note")).toString();
  if (fields.value(QStringLiteral("clock")).isObject()) result.clock = clockFindingsOf(fields.value(QStringLiteral("clock")).toObject());
  return result;
}

int WorseExitCode(int first, int second) {
  if (first == ExitDone) return second;
  if (second == ExitDone) return first;
  if (IsStopCode(first)) return first;
  if (IsStopCode(second)) return second;
  auto rank = [](int code) { return std::ranges::find(kWorstFirst, code) - kWorstFirst.begin(); };
  return rank(second) < rank(first) ? second : first;
}

int RoundExitCode(const std::vector<TaskResult>& results) {
  int worst = ExitDone;
  for (const TaskResult& result : results) {
    if (!failedOrStopped(result.status)) continue;
    // A failure without a code of its own still fails the round.
    worst = WorseExitCode(worst, result.exitCode == ExitDone ? ExitInternalFailure : result.exitCode);
  }
  return worst;
}

QStringList SummaryTable(const std::vector<TaskResult>& results, qsizetype width) {
  std::vector<QStringList> rows{{Text::tr("name"), Text::tr("task"), Text::tr("status"), Text::tr("exit"),
                                 Text::tr("bytes"), Text::tr("seconds"), Text::tr("file or what happened")}};
  std::array<int, kStatuses.size()> counts{};
  for (const TaskResult& result : results) {
    ++counts[static_cast<std::size_t>(result.status)];
    rows.push_back({platform::terminalText(result.name), RoundTaskName(result.task), statusText(result.status),
                    QString::number(result.exitCode), QString::number(result.bytes), secondsText(result.seconds),
                    platform::terminalText(outcomeText(result))});
  }
  // Columns padded to their widest cell; the last one wrapped into what is left.
  std::array<qsizetype, 6> widths{};
  for (const QStringList& row : rows) {
    for (std::size_t column = 0; column < widths.size(); ++column) {
      widths[column] = std::max(widths[column], row[static_cast<qsizetype>(column)].size());
    }
  }
  qsizetype lastColumn = 0;
  for (const qsizetype columnWidth : widths) lastColumn += columnWidth + 2;
  const qsizetype room = std::max<qsizetype>(width - lastColumn, 20);
  QStringList lines;
  for (const QStringList& row : rows) {
    QString head;
    for (std::size_t column = 0; column < widths.size(); ++column) {
      head += row[static_cast<qsizetype>(column)].leftJustified(widths[column] + 2);
    }
    const QStringList rest = pieces(row.last(), room);
    lines << (head + rest.front()).trimmed();
    for (qsizetype piece = 1; piece < rest.size(); ++piece) lines << QString(lastColumn, u' ') + rest[piece];
  }
  auto count = [&counts](TaskStatus status) { return counts[static_cast<std::size_t>(status)]; };
  const QString totals =
      Text::tr("%n task(s):", nullptr, static_cast<int>(results.size())) + u' ' +
      Text::tr("%1 done, %2 skipped as done before, %3 failed, %4 stopped, %5 not started; exit code %6")
          .arg(count(TaskStatus::Done))
          .arg(count(TaskStatus::Skipped))
          .arg(count(TaskStatus::Failed))
          .arg(count(TaskStatus::Stopped))
          .arg(count(TaskStatus::NotStarted))
          .arg(RoundExitCode(results));
  lines << pieces(totals, width);
  return lines;
}

QString FinishedTaskLine(const TaskResult& result) {
  QString line = QStringLiteral("%1 %2 %3").arg(statusText(result.status), result.name, RoundTaskName(result.task));
  if (failedOrStopped(result.status)) {
    line += Text::tr(" (exit %1): %2").arg(result.exitCode).arg(outcomeText(result));
  } else {
    line += Text::tr(": %1 bytes, %2 s").arg(result.bytes).arg(secondsText(result.seconds));
    if (result.resumedFrom != 0) line += Text::tr(", went on from byte %1").arg(result.resumedFrom);
  }
  return platform::terminalText(line);
}

QString RateText(double bytesPerSecond) {
  if (bytesPerSecond >= 1e6) return QStringLiteral("%1 MB/s").arg(bytesPerSecond / 1e6, 0, 'f', 1);
  if (bytesPerSecond >= 1e3) return QStringLiteral("%1 KB/s").arg(bytesPerSecond / 1e3, 0, 'f', 1);
  return QStringLiteral("%1 B/s").arg(bytesPerSecond, 0, 'f', 0);
}

namespace {

// A record is a line of JSON; anything much larger is no record of ours.
constexpr qint64 kDoneRecordRoom = 4096;

// The SHA-256 of a file opened, from where it stands.
std::optional<QString> checksumOf(QFile& opened) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&opened)) return std::nullopt;
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

QString TaskDoneRecordPath(const QString& file) { return file + QStringLiteral(".done"); }

platform::Expected<platform::Done> RecordTaskDone(const QString& file) {
  QFile opened;
  const auto checksum = platform::openOwnFile(file, opened) ? checksumOf(opened) : std::nullopt;
  if (!checksum) return platform::fileProblem(platform::FileFault::CannotRead, file);
  const QJsonObject facts{{QStringLiteral("bytes"), opened.size()}, {QStringLiteral("sha256"), *checksum}};
  return platform::WriteWholeFile(TaskDoneRecordPath(file), QJsonDocument(facts).toJson(QJsonDocument::Compact),
                                  platform::Replacing::Allowed);
}

bool TaskDoneBefore(const QString& file) {
  QFile record;
  if (!platform::openOwnFile(TaskDoneRecordPath(file), record)) return false;
  const QByteArray text = record.read(kDoneRecordRoom + 1);
  if (text.size() > kDoneRecordRoom) return false;
  const QJsonObject recorded = QJsonDocument::fromJson(text).object();
  // The file and its record are this user's own, and the length is compared
  // before a byte is hashed, all through one descriptor.
  QFile opened;
  if (!platform::openOwnFile(file, opened) || recorded.value(QStringLiteral("bytes")).toInteger(-1) != opened.size()) {
    return false;
  }
  const auto checksum = checksumOf(opened);
  return checksum && *checksum == recorded.value(QStringLiteral("sha256")).toString();
}

}  // namespace ctltool
