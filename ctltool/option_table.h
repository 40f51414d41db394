#pragma once
// ctltool's options, each defined once: its name, the kind of value it takes
// with its choices and default, its help, and how its value enters
// ToolOptions. The parser, --help, the manual page and the completion read
// this table and nothing else.
#include <QString>
#include <QStringList>
#include <span>

#include "ctltool/tool_options.h"
#include "platform/expected.h"

namespace ctltool {

enum class OptionId {
  Output,
  Force,
  Resume,
  HeadOnly,
  OddSize,
  Set,
  From,
  To,
  Format,
  Excel,
  Jobs,
  Report,
  Json,
  Progress,
  Stats,
  Port,
  Device,
  Tcp,
  Net,
  Portion,
  Phone,
  AttemptsSeries,
  Trace,
  DriftLimit,
  OffsetLimit,
  Help,
};

enum class ValueKind {
  None,    // a flag
  Choice,  // one of the choices
  Number,  // a whole number
  Port,    // COM1 to COM16
  File,    // a file's name
  Folder,  // a folder's name
  Text,    // anything else: a moment, a device, a number to dial
};

// Where an option is told about in --help and the manual page.
enum class OptionGroup { Command, Output, Link, Round };

struct OptionSpec {
  OptionId id;
  const char* name;         // "--net"
  const char* alias;        // "-h", or nullptr
  ValueKind kind;
  const char* placeholder;  // "N", "FILE", "standard|reported"; nullptr for a flag
  QStringList choices;      // the values a Choice takes, as the completion offers them
  const char* help;         // translatable, what it does; ends with its default when it has one
  QStringList helpValues;   // what %1, %2, … of the help stand for
  OptionGroup group;
  // Two options that set the same thing (--device and --tcp) conflict when
  // given with different values.
  const char* sameAs;
  // A round hands these on to each line's commands as written.
  bool passedToRoundLines;
  // Checks `value` and puts it into `options`; a problem names what is wrong.
  platform::Expected<platform::Done> (*apply)(ToolOptions& options, const QString& value);
};

std::span<const OptionSpec> OptionTable();
const OptionSpec& OptionOf(OptionId id);
// The option spelled `name` (or its alias); nullptr for none.
const OptionSpec* OptionNamed(const QString& name);
// The help line's text, translated.
QString OptionHelp(const OptionSpec& option);
// "--net N", "--json", "--odd-size standard|reported".
QString OptionSynopsis(const OptionSpec& option);

// A whole decimal number within [low, high], nothing else.
std::optional<int64_t> WholeNumber(const QString& text, int64_t low, int64_t high);

// A moment as the clock, find and export take it: "YYYY-MM-DD hh:mm:ss", with
// ".mmm" when `milliseconds` allows; only one the calendar has.
std::optional<QDateTime> MomentOf(const QString& text, bool milliseconds);

}  // namespace ctltool
