#include "ctltool/commands.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <span>
#include <unistd.h>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/journal/journal_download.h"
#include "ctlaccess/journal/journal_loading.h"
#include "ctlaccess/services/clock.h"
#include "ctlaccess/services/controller_info.h"
#include "ctlaccess/services/flash_readout.h"
#include "ctlaccess/services/power.h"
#include "ctlaccess/services/record_search.h"
#include "ctltool/console_host.h"
#include "linktest/core/link_test_rules.h"
#include "linktest/core/variable_read.h"
#include "platform/cp1251_qt.h"
#include "platform/private_file.h"
#include "platform/program_location.h"
#include "platform/terminal_text.h"
#include "zarven/zarven.h"
#include "zrvclnk/link_settings.h"

namespace ctltool {
namespace {

using ctlaccess::DateTimeField;

// --device and --tcp through the link library's own per-run mapping.
void mapPortForThisRun(const ToolOptions& options) {
  if (options.device.isEmpty()) return;
  qputenv(zrvclnk::overrideVariable(options.port).constData(), QFile::encodeName(options.device));
}

// Prints a command's result: the window's texts, or with --json one object
// whose "command" names the command.
void printResult(QTextStream& out, const ToolOptions& options, const QStringList& lines, QJsonObject fields) {
  if (!options.json) {
    for (const QString& line : lines) out << platform::terminalText(line) << Qt::endl;
    return;
  }
  fields.insert(QStringLiteral("command"), CommandName(options.command));
  out << QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)) << Qt::endl;
}

// A controller's time stamp in ISO 8601; null for one that does not exist.
QJsonValue isoMoment(int year, int month, int day, int hour, int minute, int second, int millisecond = 0) {
  const QDate date(year, month, day);
  const QTime time(hour, minute, second, millisecond);
  if (!date.isValid() || !time.isValid()) return QJsonValue::Null;
  // ISO 8601 has no year past 9999 (the search key for the last record).
  const QString text = QDateTime(date, time).toString(millisecond == 0 ? Qt::ISODate : Qt::ISODateWithMs);
  return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A reading as a JSON number; NaN and infinities, which JSON lacks, as null.
QJsonValue reading(double value) { return std::isfinite(value) ? QJsonValue(value) : QJsonValue::Null; }

// The clock tab's fields and texts, kept for printing.
class ConsoleDateTimeView final : public ctlaccess::DateTimeTabView {
 public:
  QString fieldText(DateTimeField field) const override {
    const auto found = fields_.find(field);
    return found == fields_.end() ? QString() : found->second;
  }
  void setFieldText(DateTimeField field, const QString& text) override { fields_[field] = text; }
  void setControllerClockText(const QString& text) override { clockText = text; }
  void setFoundRecordText(const QString&) override {}
  void setSearchText(const QString& text) override { searchText = text; }
  void setSearchInfoText(const QString&) override {}

  void setFields(const QDateTime& moment) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    setFieldText(DateTimeField::Year, QString::number(date.year()));
    setFieldText(DateTimeField::Month, QString::number(date.month()));
    setFieldText(DateTimeField::Day, QString::number(date.day()));
    setFieldText(DateTimeField::Hour, QString::number(time.hour()));
    setFieldText(DateTimeField::Minute, QString::number(time.minute()));
    setFieldText(DateTimeField::Second, QString::number(time.second()));
    setFieldText(DateTimeField::Millisecond, QString::number(time.msec()));
  }

  int fieldValue(DateTimeField field) const { return fieldText(field).toInt(); }
  QJsonValue fieldsMoment() const {
    return isoMoment(fieldValue(DateTimeField::Year), fieldValue(DateTimeField::Month), fieldValue(DateTimeField::Day),
                     fieldValue(DateTimeField::Hour), fieldValue(DateTimeField::Minute),
                     fieldValue(DateTimeField::Second), fieldValue(DateTimeField::Millisecond));
  }

  QString clockText;
  QString searchText;

 private:
  std::map<DateTimeField, QString> fields_;
};

// The information tab's texts, kept for printing.
class ConsoleInfoView final : public ctlaccess::ControllerInfoView {
 public:
  void setReadEnabled(bool) override {}
  void ShowLamp(ctlaccess::Lamp shown) override { lamp = shown; }
  void clearInfo() override { lines.clear(); }
  void addInfoLine(const QString& line) override { lines.push_back(line); }
  void setHandlerVersion(const QString& text) override { handlerVersion = text; }
  void setControllerVersion(const QString& text) override { controllerVersion = text; }

  ctlaccess::Lamp lamp = ctlaccess::Lamp::Grey;
  QString handlerVersion;
  QString controllerVersion;
  QStringList lines;
};

// Where a transfer writes before the file is whole: beside the target, so
// that the rename is atomic.
QString partPathFor(const QString& target) {
  return QStringLiteral("%1.%2.part").arg(QFileInfo(target).absoluteFilePath()).arg(::getpid());
}

// The file a transfer writes: renamed to the target once whole, removed on
// every other way out.
class StagedOutput {
 public:
  explicit StagedOutput(const QString& target)
      : target_(QFileInfo(target).absoluteFilePath()), part_(partPathFor(target)) {}
  ~StagedOutput() { QFile::remove(part_); }
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  const QString& target() const { return target_; }
  const QString& part() const { return part_; }
  // Puts the written file in the target's place.
  bool commit() const {
    return QFileInfo::exists(part_) &&
           std::rename(QFile::encodeName(part_).constData(), QFile::encodeName(target_).constData()) == 0;
  }

 private:
  QString target_;
  QString part_;
};

class Session {
 public:
  Session(const ToolOptions& options, QTextStream& out)
      : options_(options),
        out_(out),
        boxes_(options),
        dialogs_(partPathFor(options.outputPath)),
        progress_(options.progress || ::isatty(STDERR_FILENO) != 0, options.portionSize),
        state_(ctlaccess::ProgramHost{platform::currentProgram(), &boxes_, &pending_, &dialogs_, &progress_, nullptr,
                                      linklib::BindLinkLibrary, [this] { return stagingFolder(); }}) {
    pending_.stopsBusyOf(&state_.link.Busy);
  }

  int run() {
    mapPortForThisRun(options_);
    if (!state_.Start()) return ExitLinkNotOpened;
    RecordRequestFailures(state_.library.functions);
    applyLinkOptions();
    const int32_t opened = state_.panel.OpenLink(state_.link.Port);
    if (opened < 0) {
      state_.transport.ShowLinkError(opened, QStringLiteral("COM%1").arg(state_.link.Port + 1));
      return ExitLinkNotOpened;
    }
    state_.link.IsOpen = 1;
    int code = runCommand();
    if (options_.stats) {
      const QString portName = QStringLiteral("COM%1").arg(state_.link.Port + 1);
      for (const QString& line : StatisticsLines(RecordedStatistics(), portName, state_.library.functions.err2str)) {
        PrintProblem(line);
      }
    }
    state_.Shutdown();
    if (pending_.interrupted()) {
      PrintProblem(QStringLiteral("ctltool: stopped"));
      code = ExitInterrupted;
    }
    return code;
  }

 private:
  void applyLinkOptions() {
    ctlaccess::LinkContext& link = state_.link;
    ctlaccess::LinkSettings& settings = state_.linkSettings;
    link.Port = options_.port;
    settings.SavedPort = options_.port;
    link.NetNumber = options_.netNumber;
    const auto item = std::ranges::find(ctlaccess::PortionSizes, options_.portionSize);
    settings.PortionSizeItem = static_cast<int>(item - ctlaccess::PortionSizes.begin());
    settings.PortionSize = options_.portionSize;
    settings.PhoneNumber = ctlaccess::TrimPhoneNumber(options_.phone);
  }

  int runCommand() {
    switch (options_.command) {
      case Command::Journal:
        return transfer([this] { ctlaccess::SBtnJurLinkClick(state_, options_.headOnly); });
      case Command::Flash:
        return transfer([this] { ctlaccess::SBtnGetClick(state_); });
      case Command::Clock:
        return clock();
      case Command::Find:
        return find();
      case Command::Info:
        return info();
      case Command::Power:
        return power();
      case Command::Vars:
        return vars();
      case Command::Help:
      case Command::Check:
      case Command::Ports:
        break;
    }
    return ExitBadUsage;
  }

  // The exit code of an operation that did not end as it should.
  int failure() const {
    if (pending_.interrupted()) return ExitInterrupted;
    if (boxes_.questionUnanswered()) return ExitQuestionUnanswered;
    if (LastRequestFailure() != 0) {
      return ExitCodeForLinkResult(LastRequestFailure(), state_.library.functions.chkErrType);
    }
    return ExitNoAnswer;
  }
  bool failed() const { return boxes_.errorShown() || boxes_.questionUnanswered() || LastRequestFailure() != 0; }

  template <typename Operation>
  int transfer(Operation operation) {
    const StagedOutput output(options_.outputPath);
    operation();
    if (!dialogs_.asked()) return failure();
    if (!output.commit()) {
      PrintProblem(QStringLiteral("ctltool: cannot write %1").arg(output.target()));
      return ExitFileNotWritten;
    }
    const qint64 size = QFileInfo(output.target()).size();
    printResult(out_, options_, {QStringLiteral("%1\t%2").arg(output.target()).arg(size)},
                {{QStringLiteral("file"), output.target()}, {QStringLiteral("bytes"), size}});
    return ExitDone;
  }

  int clock() {
    ConsoleDateTimeView view;
    if (options_.setClock) {
      if (options_.clockSetting) {
        view.setFields(*options_.clockSetting);
        ctlaccess::SetControllerClock(state_, view);
      } else {
        ctlaccess::BtnTimeClick(state_, view, QDateTime::currentDateTime());
      }
      if (failed()) return failure();
      // The window shows nothing after a clock set; --json says what was sent.
      if (options_.json) printResult(out_, options_, {}, {{QStringLiteral("set"), view.fieldsMoment()}});
      return ExitDone;
    }
    ctlaccess::BtnGDTTMClick(state_, view);
    if (failed() || view.clockText.isEmpty()) return failure();
    const auto value = ctlaccess::ControllerDateTime::fromBytes(answerData<ctlaccess::ControllerDateTime::Size>());
    printResult(out_, options_, {view.clockText},
                {{QStringLiteral("text"), view.clockText},
                 {QStringLiteral("time"),
                  isoMoment(value.year, value.month, value.day, value.hour, value.minute, value.second)},
                 {QStringLiteral("weekday"), value.weekday}});
    return ExitDone;
  }

  int find() {
    ConsoleDateTimeView view;
    if (options_.findLast) {
      view.setFields(QDateTime::currentDateTime());
      ctlaccess::BtnMaxYearClick(view);
    } else {
      view.setFields(options_.findAt);
    }
    ctlaccess::BtnFindClick(state_, view);
    if (failed()) return failure();
    const auto answer = ctlaccess::RecordSearchKey::fromBytes(answerData<ctlaccess::RecordSearchKey::Size>());
    const QJsonValue found =
        answer.record == 0 ? QJsonValue::Null
                           : isoMoment(answer.year, answer.month, answer.day, answer.hour, answer.minute,
                                       answer.second, answer.millisecond);
    printResult(out_, options_, {view.searchText},
                {{QStringLiteral("text"), view.searchText},
                 {QStringLiteral("key"), view.fieldsMoment()},
                 {QStringLiteral("record"), answer.record},
                 {QStringLiteral("found"), found}});
    return ExitDone;
  }

  int info() {
    ConsoleInfoView view;
    ctlaccess::BtnI1Click(state_, view);
    if (view.lamp != ctlaccess::Lamp::Green) return failure();
    printResult(out_, options_, QStringList{view.handlerVersion, view.controllerVersion} + view.lines,
                {{QStringLiteral("handlerVersion"), view.handlerVersion},
                 {QStringLiteral("controllerVersion"), view.controllerVersion},
                 {QStringLiteral("summary"), QJsonArray::fromStringList(view.lines)}});
    return ExitDone;
  }

  // The variable read of linktest: one attempt, the answer's length checked.
  int vars() {
    linktest::AnswerBuffer answer{};
    const linktest::VariableAnswer read =
        linktest::RequestVariables(state_.library.functions.request, state_.link.Port, state_.link.NetNumber,
                                   options_.firstVariable, static_cast<uint16_t>(options_.variableCount * kVariableBytes), answer);
    if (read.code != 0) {
      if (read.code < 0) {
        state_.transport.ShowLinkError(read.code, QStringLiteral("COM%1").arg(state_.link.Port + 1));
        return ExitCodeForLinkResult(read.code, state_.library.functions.chkErrType);
      }
      PrintProblem(linktest::TestMessageText(state_.link.Port, read.code, state_.library.functions.err2str));
      return ExitNoAnswer;
    }
    QStringList lines;
    QJsonArray variables;
    for (uint32_t index = 0; index < options_.variableCount; ++index) {
      uint32_t value = 0;
      for (uint32_t byte = 0; byte < kVariableBytes; ++byte) {
        value |= uint32_t{read.data[index * kVariableBytes + byte]} << (8 * byte);
      }
      // Rows count from 1, as linktest's grid shows them.
      const linktest::VariableRowTexts texts =
          linktest::FormatVariableRow(index + 1, options_.firstVariable + index, value);
      lines << QStringList(texts.begin(), texts.end()).join(u'\t');
      variables.append(QJsonObject{{QStringLiteral("number"), static_cast<qint64>(options_.firstVariable + index)},
                                   {QStringLiteral("float"), reading(std::bit_cast<float>(value))},
                                   {QStringLiteral("unsigned"), static_cast<qint64>(value)},
                                   {QStringLiteral("hex"), texts[4].trimmed()}});
    }
    printResult(out_, options_, lines, {{QStringLiteral("variables"), variables}});
    return ExitDone;
  }

  int power() {
    QString shown;
    ctlaccess::BtnUClick(state_, [&shown](const QString& text) { shown = text; });
    if (failed() || shown.isEmpty()) return failure();
    const auto readings = ctlaccess::PowerReadings::fromBytes(answerData<ctlaccess::PowerReadings::Size>());
    printResult(out_, options_, {shown},
                {{QStringLiteral("text"), shown},
                 {QStringLiteral("voltage"), reading(readings.voltage)},
                 {QStringLiteral("frequency"), reading(readings.frequency)},
                 {QStringLiteral("temperature"), reading(readings.temperature)}});
    return ExitDone;
  }

  // The data of the object read last, as the services found them.
  template <std::size_t Size>
  std::span<const uint8_t, Size> answerData() const {
    return std::span<const uint8_t, Size>(state_.link.Response.data() + wire::kObjectDataOffset, Size);
  }

  // Each run stages in a folder of its own, so rounds on several lines may
  // run side by side.
  QString stagingFolder() const {
    return stagingFolder_.isValid() ? stagingFolder_.path() + u'/' : platform::temporaryFolder();
  }

  const ToolOptions& options_;
  QTextStream& out_;
  const QTemporaryDir stagingFolder_{platform::temporaryFolder() + QStringLiteral("ctltool-XXXXXX")};
  ConsoleBoxes boxes_;
  ConsolePendingMessages pending_;
  StagedOutputDialogs dialogs_;
  ConsoleProgress progress_;
  ctlaccess::ProgramState state_;
};

// The check of the journal tab's loading, then the whole header summarised
// by the journal library as the information tab shows it.
int checkJournal(const ToolOptions& options, QTextStream& out) {
  ConsoleBoxes boxes(options);
  const QString program = platform::currentProgram().fileName;
  const auto bytes = ctlaccess::ReadJournalFileHeader(options.journalPath, boxes, program);
  if (!bytes) return ExitFileNotWritten;
  JournalHeaderInfo summary{};
  const int32_t check = _zj_ChkHeadStart(reinterpret_cast<const uint8_t*>(bytes->constData()),
                                         static_cast<uint32_t>(bytes->size()), &summary);
  if (check != 0) {
    PrintProblem(QStringLiteral("%1: %2: %3")
                     .arg(program, options.journalPath, platform::fromCp1251(_zj_Err2str(check))));
    return ExitFileNotWritten;
  }
  const QStringList lines = ctlaccess::HeaderSummaryLines(summary);
  printResult(out, options, QStringList{ctlaccess::HeaderVersionText(summary)} + lines,
              {{QStringLiteral("file"), options.journalPath},
               {QStringLiteral("controllerVersion"), ctlaccess::HeaderVersionText(summary)},
               {QStringLiteral("summary"), QJsonArray::fromStringList(lines)}});
  return ExitDone;
}

// Where each port leads, as the link library's settings file and the run's
// mapping (--device, --tcp) make it. A device server is not reached here, so
// whether it exists is left open.
int listPorts(const ToolOptions& options, QTextStream& out) {
  mapPortForThisRun(options);
  QStringList lines;
  QJsonArray ports;
  for (int port = 0; port < zrvclnk::kPortCount; ++port) {
    const zrvclnk::PortSettings settings = zrvclnk::effectiveSettings(port);
    const bool serial = settings.kind == zrvclnk::LinkKind::Serial;
    const bool exists = serial && QFileInfo::exists(settings.device);
    lines << QStringLiteral("%1\t%2\t%3")
                 .arg(zrvclnk::portName(port), settings.linkAddress(),
                      serial ? (exists ? QStringLiteral("present") : QStringLiteral("missing"))
                             : QStringLiteral("server"));
    ports.append(QJsonObject{{QStringLiteral("port"), zrvclnk::portName(port)},
                             {QStringLiteral("link"), settings.linkAddress()},
                             {QStringLiteral("exists"), serial ? QJsonValue(exists) : QJsonValue(QJsonValue::Null)}});
  }
  printResult(out, options, lines, {{QStringLiteral("ports"), ports}});
  return ExitDone;
}

}  // namespace

int RunTool(const ToolOptions& options, QTextStream& out) {
  if (options.command == Command::Help) {
    out << UsageText();
    return ExitDone;
  }
  if (options.command == Command::Check) return checkJournal(options, out);
  if (options.command == Command::Ports) return listPorts(options, out);
  if (!options.outputPath.isEmpty() && QFileInfo::exists(options.outputPath) && !options.force) {
    PrintProblem(QStringLiteral("ctltool: %1 exists; --force replaces it").arg(options.outputPath));
    return ExitFileNotWritten;
  }
  Session session(options, out);
  return session.run();
}

}  // namespace ctltool
