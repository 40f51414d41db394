/*
 * Turns a CSV plan into checked controllers, or into a list of problems and no controllers. The
 * file is read up to a limit, its text cut into records, the columns found by the header, and each
 * later record checked by itself and against those before it. Problems are gathered instead of
 * ending the work at the first, so the user can mend several at once. The parsers for lines, task
 * words and controller names serve the job of a line's process too, so plan and job keep the same
 * rules.
 */
#include "ctltool/round_plan.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "ctlaccess/core/link_panel.h"
#include "link/port_settings.h"
#include "ctltool/tool_text.h"
#include "platform/regular_file.h"
#include "wire/protocol.h"

namespace ctltool {
namespace {

// A plan of a few thousand controllers is a few hundred kilobytes.
constexpr qint64 kPlanRoom = 4 * 1024 * 1024;
// Counted in QString's 16-bit units, so a character outside the basic plane takes two.
constexpr qsizetype kNameRoom = 64;

// A task, its word in plans, jobs and events, and the name of its file in the controller's folder.
struct TaskNaming {
  RoundTask task;
  const char* name;
  const char* file;
};

// Both directions of naming read this table. A new task needs a row here and a larger array size.
constexpr std::array<TaskNaming, 6> kTaskNamings = {{
    {RoundTask::Journal, "journal", "journal.dat"},
    {RoundTask::Flash, "flash", "flash.bin"},
    {RoundTask::Info, "info", "info.json"},
    {RoundTask::Clock, "clock", "clock.json"},
    {RoundTask::ClockSet, "clock-set", "clock-set.json"},
    {RoundTask::Power, "power", "power.json"},
}};

const TaskNaming& namingOf(RoundTask task) {
  for (const TaskNaming& naming : kTaskNamings) {
    if (naming.task == task) return naming;
  }
  // Reached only for a task without a row, which would then go by the journal's name and file.
  return kTaskNamings.front();
}

// The columns a plan must have. A header may give them in another order; missing ones are reported
// in this one.
const QStringList& columnNames() {
  static const QStringList names{QStringLiteral("name"), QStringLiteral("line"), QStringLiteral("net"),
                                 QStringLiteral("tasks")};
  return names;
}

// One record of a CSV file: its fields, and the line it begins on.
struct CsvRecord {
  int line = 0;
  QStringList fields;
  bool quoteOpen = false;  // the file ended inside a quoted field
};

// RFC 4180 records: a field in double quotes may hold the separator, line
// breaks and "" for a quote; blanks around a field go, outside its quotes. Lines
// that hold nothing are passed over.
std::vector<CsvRecord> csvRecords(const QString& text, QChar separator) {
  // One pass over the text, with inQuotes telling whether separators and line breaks count as
  // text. A quoted field followed by a blank and the separator gives the text between the quotes,
  // with its own blanks kept.
  std::vector<CsvRecord> records;
  CsvRecord record;
  QString field;
  bool inQuotes = false;
  bool fieldQuoted = false;
  int line = 1;
  record.line = line;
  auto endField = [&] {
    record.fields << (fieldQuoted ? field : field.trimmed());
    field.clear();
    fieldQuoted = false;
  };
  auto endRecord = [&] {
    endField();
    // A line with nothing on it ends as one empty field and is dropped. A line holding just a
    // separator has two fields and stays, to be checked like the others.
    const bool blank = record.fields.size() == 1 && record.fields.front().isEmpty() && !record.quoteOpen;
    if (!blank) records.push_back(record);
    record = CsvRecord{};
    // The next record begins on the current line, which is why the line count goes up before
    // endRecord() is called.
    record.line = line;
  };
  for (qsizetype index = 0; index < text.size(); ++index) {
    const QChar c = text[index];
    if (inQuotes) {
      if (c == u'"') {
        // Two quotes stand for one and the second is stepped over: "a""b" in the file gives a"b. A
        // single quote closes the field.
        if (index + 1 < text.size() && text[index + 1] == u'"') {
          field += u'"';
          ++index;
        } else {
          inQuotes = false;
        }
      } else {
        // Line breaks within quotes count too, or the problems of later records would name the
        // wrong lines.
        if (c == u'\n') ++line;
        field += c;
      }
      continue;
    }
    // A quote opens a field only when nothing but blanks came before it; in ab"c it is an ordinary
    // character. The blanks before it are cleared away.
    if (c == u'"' && !fieldQuoted && field.trimmed().isEmpty()) {
      inQuotes = true;
      fieldQuoted = true;
      field.clear();
    } else if (c == separator) {
      endField();
    } else if (fieldQuoted && (c == u' ' || c == u'\t')) {
      // A blank after the closing quote, before the separator.
    } else if (c == u'\n') {
      ++line;
      endRecord();
    } else if (c != u'\r') {
      field += c;
    }
  }
  // Set before the last endRecord(), so that a quote left open at the end is not passed over as a
  // blank line.
  record.quoteOpen = inQuotes;
  // Ends a last line that has no line break. After a final line break the record is empty and is
  // dropped.
  endRecord();
  return records;
}

// The pattern refuses signs and blanks, which toInt() would take, and three digits cannot
// overflow: "+33" is refused, "033" is 33.
std::optional<uint8_t> networkNumber(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const int number = text.toInt();
  if (!wire::isNetNumber(number)) return std::nullopt;
  return static_cast<uint8_t>(number);
}

// A telephone number as the link library takes it: at most 48 characters
// with a digit among them; which characters may be dialled is the library's
// to say when it opens the line.
bool isPhoneNumber(const QString& number) {
  if (number.isEmpty() || number.size() > ctlaccess::kPhoneNumberRoom) return false;
  bool digit = false;
  for (const QChar c : number) {
    if (c.category() == QChar::Other_Control) return false;
    // ASCII digits only; digits of other scripts do not count as the one needed.
    digit = digit || (c >= u'0' && c <= u'9');
  }
  return digit;
}

}  // namespace

QString RoundTaskName(RoundTask task) { return QString::fromLatin1(namingOf(task).name); }

// The case must match: "Journal" is no task.
std::optional<RoundTask> RoundTaskNamed(const QString& name) {
  for (const TaskNaming& naming : kTaskNamings) {
    if (name == QLatin1String(naming.name)) return naming.task;
  }
  return std::nullopt;
}

QString RoundTaskFile(RoundTask task) { return QString::fromLatin1(namingOf(task).file); }

// Visits are the tasks whose outcome holds a clock offset, which runTask() adds to the
// controller's clock log.
bool RoundTaskIsVisit(RoundTask task) { return task == RoundTask::Clock || task == RoundTask::ClockSet; }

// A clock reading is wanted anew in each round. Setting the clock is not repeated: once recorded
// as done it is skipped, as the other tasks are.
bool RoundTaskRunsEachRound(RoundTask task) { return task == RoundTask::Clock; }

// Tries a port name, then "phone:", then a device or server address. `text` keeps what was
// written, while `resource` names what the line occupies, by which a round keeps two lines apart.
std::optional<RoundLine> ParseRoundLine(const QString& text) {
  RoundLine line;
  line.text = text;
  if (const auto port = linklib::portFromName(text)) {
    line.port = *port;
    line.resource = text;
    return line;
  }
  if (text.startsWith(QStringLiteral("phone:"))) {
    // In "phone:123@COM3" the @ stands at index 9, so the number is the 3 characters from index 6,
    // and the port is what follows the @.
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0) return std::nullopt;
    const auto port = linklib::portFromName(text.mid(at + 1));
    const QString number = text.mid(6, at - 6).trimmed();
    if (!port || !isPhoneNumber(number)) return std::nullopt;
    line.port = *port;
    line.phone = number;
    // The port and not the number is what is occupied, so a dialled line and a plain one on the
    // same port do not run together.
    line.resource = linklib::portName(*port);
    return line;
  }
  const auto address = linklib::parseLinkAddress(text);
  if (!address) return std::nullopt;
  line.device = text;
  // Host names ignore case, so "tcp:Host:4001" and "tcp:host:4001" have one resource.
  line.resource = address->kind == linklib::LinkKind::Tcp
                      ? QStringLiteral("tcp:%1:%2").arg(address->host.toLower()).arg(address->tcpPort)
                      : address->device;
  return line;
}

bool IsControllerName(const QString& name) {
  // The name becomes a folder's name. Refusing a leading point rules out "." and "..", and the
  // characters allowed below leave out both slashes.
  if (name.isEmpty() || name.size() > kNameRoom || name.startsWith(u'.')) return false;
  for (const QChar c : name) {
    if (!c.isLetterOrNumber() && c != u'-' && c != u'_' && c != u'.') return false;
  }
  return true;
}

RoundPlan ReadRoundPlan(const QByteArray& bytes) {
  RoundPlan plan;
  QString text = QString::fromUtf8(bytes);
  // A byte order mark left in place would become part of the first column's name, which would then
  // be unknown.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  const QString firstLine = text.section(u'\n', 0, 0);
  // A semicolon separates only when the first line has one and no comma. In such a plan a comma is
  // an ordinary character and needs no quotes.
  const QChar separator = !firstLine.contains(u',') && firstLine.contains(u';') ? u';' : u',';
  const std::vector<CsvRecord> records = csvRecords(text, separator);
  auto problem = [&plan](int line, const QString& what) {
    plan.problems << Text::tr("line %1: %2").arg(line).arg(what);
  };
  if (records.empty()) {
    plan.problems << Text::tr("the plan is empty: it needs the header name,line,net,tasks and a controller");
    return plan;
  }

  // Where each column stands.
  const CsvRecord& header = records.front();
  std::map<QString, qsizetype> columns;
  for (qsizetype index = 0; index < header.fields.size(); ++index) {
    const QString& column = header.fields[index];
    if (!columnNames().contains(column)) {
      problem(header.line, Text::tr("unknown column \"%1\": the columns are name, line, net, tasks").arg(column));
    } else if (columns.contains(column)) {
      problem(header.line, Text::tr("column \"%1\" given twice").arg(column));
    } else {
      columns[column] = index;
    }
  }
  for (const QString& column : columnNames()) {
    if (!columns.contains(column)) problem(header.line, Text::tr("no column \"%1\"").arg(column));
  }
  // Without a sound header the fields cannot be told apart, so the records are not looked at.
  if (!plan.problems.isEmpty()) return plan;

  // Names compared as a file system that ignores case or composes letters
  // would compare them: one folder each.
  auto nameKey = [](const QString& name) { return name.normalized(QString::NormalizationForm_C).toCaseFolded(); };
  std::map<QString, int> names;                         // name's key: its line
  std::map<std::pair<QString, int>, int> controllers;   // line and network number: its line
  for (std::size_t index = 1; index < records.size(); ++index) {
    const CsvRecord& record = records[index];
    // An open quote takes the rest of the file into one field, so this is the last record and its
    // count of fields would mean nothing.
    if (record.quoteOpen) {
      problem(record.line, Text::tr("a quote is not closed"));
      continue;
    }
    // Past this check each column's index lies within the record, so the lookups below need no
    // check of their own.
    if (record.fields.size() != header.fields.size()) {
      problem(record.line, Text::tr("%1 fields, the header has %2%3")
                               .arg(record.fields.size())
                               .arg(header.fields.size())
                               .arg(record.fields.size() > header.fields.size()
                                        ? Text::tr(" (a field holding a comma goes in double quotes)")
                                        : QString()));
      continue;
    }
    PlannedController controller;
    controller.lineNumber = record.line;
    bool sound = true;
    // Notes a problem and goes on, so that one record can show several.
    auto bad = [&](const QString& what) {
      problem(record.line, what);
      sound = false;
    };

    controller.name = record.fields[columns[QStringLiteral("name")]];
    if (!IsControllerName(controller.name)) {
      bad(Text::tr("bad name \"%1\": letters, digits, - _ and ., not first a point, at most %2 characters")
              .arg(controller.name)
              .arg(kNameRoom));
    } else if (const auto earlier = names.find(nameKey(controller.name)); earlier != names.end()) {
      bad(Text::tr("name \"%1\" is line %2's already").arg(controller.name).arg(earlier->second));
    } else {
      // Kept even when the rest of the record turns out bad, so a later use of the same name is
      // still found.
      names[nameKey(controller.name)] = record.line;
    }

    const QString lineText = record.fields[columns[QStringLiteral("line")]];
    const auto line = ParseRoundLine(lineText);
    if (!line) {
      bad(Text::tr("bad line \"%1\": COMn, a device PATH[,BAUD], tcp:HOST:PORT or phone:NUMBER@COMn")
              .arg(lineText));
    } else {
      controller.line = *line;
    }

    const QString netText = record.fields[columns[QStringLiteral("net")]];
    const auto net = networkNumber(netText);
    if (!net) {
      bad(Text::tr("bad network number \"%1\": %2 to %3").arg(netText).arg(wire::kMinNetNumber).arg(wire::kMaxNetNumber));
    } else {
      controller.net = *net;
    }
    if (line && net) {
      // A network number need only be unique on its line: 33 on COM1 and 33 on COM2 are two
      // controllers.
      const auto key = std::make_pair(line->text, int{*net});
      if (const auto earlier = controllers.find(key); earlier != controllers.end()) {
        bad(Text::tr("network number %1 on line %2 is line %3's controller already")
                .arg(*net)
                .arg(line->text)
                .arg(earlier->second));
      } else {
        controllers[key] = record.line;
      }
    }

    // Tasks stand in one field with blanks between them, and run in the order written.
    const QStringList taskWords =
        record.fields[columns[QStringLiteral("tasks")]].split(QRegularExpression(QStringLiteral("\\s+")),
                                                              Qt::SkipEmptyParts);
    if (taskWords.isEmpty()) bad(Text::tr("no task: journal flash info clock clock-set power"));
    for (const QString& word : taskWords) {
      const auto task = RoundTaskNamed(word);
      if (!task) {
        bad(Text::tr("unknown task \"%1\": journal flash info clock clock-set power").arg(word));
      } else if (std::ranges::find(controller.tasks, *task) != controller.tasks.end()) {
        bad(Text::tr("task \"%1\" named twice").arg(word));
      } else {
        controller.tasks.push_back(*task);
      }
    }
    if (sound) plan.controllers.push_back(std::move(controller));
  }
  // Said only when nothing else is wrong, which is the case of a header with no records below it.
  if (plan.problems.isEmpty() && plan.controllers.empty()) {
    plan.problems << Text::tr("the plan names no controller");
  }
  // A plan is taken whole or not at all: one bad record leaves no controllers to run.
  if (!plan.problems.isEmpty()) plan.controllers.clear();
  return plan;
}

RoundPlan ReadRoundPlanFile(const QString& path) {
  QFile file;
  const platform::FileOpening opening = platform::openRegularFile(path, file);
  RoundPlan plan;
  if (opening == platform::FileOpening::CannotOpen) {
    // errno is read straight after the opening, before another call can change it.
    plan.problems << Text::tr("cannot read the plan: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return plan;
  }
  if (opening != platform::FileOpening::Opened) {
    plan.problems << Text::tr("the plan is no regular file");
    return plan;
  }
  // One byte past the limit is asked for, so getting 4194305 bytes shows the file to be too large
  // without reading the rest.
  const QByteArray text = file.read(kPlanRoom + 1);
  // A read error comes before the size check and the parsing, so a plan read in part is not taken
  // for a shorter one.
  if (file.error() != QFileDevice::NoError) {
    plan.problems << Text::tr("cannot read the plan: %1").arg(file.errorString());
    return plan;
  }
  if (text.size() > kPlanRoom) {
    plan.problems << Text::tr("the plan is larger than %1 bytes").arg(kPlanRoom);
    return plan;
  }
  return ReadRoundPlan(text);
}

}  // namespace ctltool
