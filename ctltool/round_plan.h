#pragma once
// The plan of a servicing round: a CSV file with the header name,line,net,tasks
// and one controller a row. It is read and checked whole before anything
// reaches a line; every problem is named with its line number.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ctltool {

enum class RoundTask { Journal, Flash, Info, Clock, ClockSet, Power };
inline constexpr std::array kRoundTasks = {RoundTask::Journal, RoundTask::Flash, RoundTask::Info,
                                           RoundTask::Clock,   RoundTask::ClockSet, RoundTask::Power};

// "journal", "clock-set", …: the task as the plan names it.
QString RoundTaskName(RoundTask task);
std::optional<RoundTask> RoundTaskNamed(const QString& name);
// The file the task leaves in its controller's folder (a task is done when
// the file matches its record, round_report.h).
QString RoundTaskFile(RoundTask task);
// A visit of the clock: its reading (and set) is appended to the
// controller's clock.jsonl.
bool RoundTaskIsVisit(RoundTask task);
// A task each round makes anew, whatever an earlier one left: the clock's
// reading, so each round adds a visit. A set is still never made twice.
bool RoundTaskRunsEachRound(RoundTask task);
// The file of a controller's clock visits across rounds.
inline constexpr const char* kClockLogFile = "clock.jsonl";

// How a line is reached: a port of the link library's own settings, or one
// mapped for the run to a device or device server, or a modem's number
// dialled on a port.
struct RoundLine {
  QString text;      // as the plan writes it
  int port = 1;      // 0 = COM1
  QString device;    // PATH[,BAUD] or tcp:HOST:PORT mapped to the port; empty: the port's own link
  QString phone;     // dialled through a modem on the port; empty: a direct line
  QString resource;  // what two lines cannot use at once: the port, the device, the server
};

// COMn, a device PATH[,BAUD], tcp:HOST:PORT or phone:NUMBER@COMn.
std::optional<RoundLine> ParseRoundLine(const QString& text);

// A name that can be a folder of its own under the round's folder: letters,
// digits, '-', '_' and '.', not first a point, at most 64 characters.
bool IsControllerName(const QString& name);

struct PlannedController {
  int lineNumber = 0;  // where the plan has it
  QString name;
  RoundLine line;
  uint8_t net = 0;
  std::vector<RoundTask> tasks;  // in the plan's order
};

struct RoundPlan {
  std::vector<PlannedController> controllers;
  QStringList problems;  // empty when the plan can run
};

// The plan from the text of a CSV file (UTF-8, an optional byte-order mark,
// commas or, as a Russian spreadsheet writes them, semicolons).
RoundPlan ReadRoundPlan(const QByteArray& text);
// The same from a file; a file that cannot be read is one problem.
RoundPlan ReadRoundPlanFile(const QString& path);

}  // namespace ctltool
