/*
 * Takes a command from its parsed options to a printed result and an exit code. RunTool serves the
 * commands that need no open link of their own here and gives the rest to a Session, which holds
 * one link with the program state behind it; LinkSession lends the same Session to several
 * commands in turn. The order is open, then commands, then close. The services answer with a value
 * or a failure: values leave through printResult as text or JSON, while failures leave mostly
 * through failed, which words them for standard error, picks the exit code and remembers a lost
 * line.
 */
#include "ctltool/commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <bit>
#include <cmath>
#include <optional>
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
#include "ctltool/resumable_read.h"
#include "ctltool/round_command.h"
#include "link/port_settings.h"
#include "link/variable_read.h"
#include "platform/cp1251_qt.h"
#include "platform/dynamic_library.h"
#include "platform/program_location.h"
#include "platform/terminal_text.h"
#include "wire/bytes.h"
#include "zarven/zarven.h"

namespace ctltool {
namespace {

using ctlaccess::Failure;
using ctlaccess::FailureClass;

// --device and --tcp through the link library's own per-run mapping.
void mapPortForThisRun(const ToolOptions& options) {
  // With no device given the environment is left as it was, so an override already set there is
  // not cleared.
  if (options.device.isEmpty()) return;
  qputenv(linklib::overrideVariable(options.port).constData(), QFile::encodeName(options.device));
}

// Prints a command's result: the window's texts, or with --json one object
// whose "command" names the command.
void printResult(QTextStream& out, const ToolOptions& options, const QStringList& lines, QJsonObject fields) {
  // The text form ignores `fields` and the JSON form ignores `lines`, so every caller passes both.
  // Qt::endl also flushes, which lets a program reading through a pipe see the result at once.
  if (!options.json) {
    for (const QString& line : lines) out << platform::terminalText(line) << Qt::endl;
    return;
  }
  // `fields` is a copy taken by value, so adding the key does not change the caller's object. The
  // compact form keeps the whole object on one line.
  fields.insert(QStringLiteral("command"), CommandName(options.command));
  out << QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)) << Qt::endl;
}

// A controller's time stamp in ISO 8601; null for one that does not exist.
QJsonValue isoMoment(int year, int month, int day, int hour, int minute, int second, int millisecond = 0) {
  const QDate date(year, month, day);
  const QTime time(hour, minute, second, millisecond);
  // A stamp never set, with month 0 and day 0, is no valid QDate and becomes null, not an invented
  // date.
  if (!date.isValid() || !time.isValid()) return QJsonValue::Null;
  // ISO 8601 has no year past 9999 (the search key for the last record).
  const QString text = QDateTime(date, time).toString(millisecond == 0 ? Qt::ISODate : Qt::ISODateWithMs);
  // A year such as 65535 passes the validity test above, because QDate reaches that far, and only
  // shows as an empty text here.
  return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue isoMoment(const HeaderDateTime& stamp) {
  const HeaderDateTime t = stamp;  // packed: read by value
  return isoMoment(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

// A reading as a JSON number; NaN and infinities, which JSON lacks, as null.
QJsonValue reading(double value) { return std::isfinite(value) ? QJsonValue(value) : QJsonValue::Null; }

// The journal summary as fields.
QJsonObject summaryFields(const JournalHeaderInfo& summary) {
  // Shared by `info` and `check`, so both give the header under the same keys. The int{} braces
  // refuse narrowing: a count widened to a type that int cannot hold would stop the build instead
  // of being cut.
  return {{QStringLiteral("controllerName"), ctlaccess::HeaderControllerName(summary)},
          {QStringLiteral("versionText"), ctlaccess::HeaderVersionText(summary)},
          {QStringLiteral("firstPowerOn"), isoMoment(summary.FirstPowerOn)},
          {QStringLiteral("lastPowerOn"), isoMoment(summary.LastPowerOn)},
          {QStringLiteral("settingsSaved"), isoMoment(summary.SettingsSaved)},
          {QStringLiteral("parametersRequested"), isoMoment(summary.ParametersRequested)},
          {QStringLiteral("recordCount"), int{summary.RecordCount}},
          {QStringLiteral("recordSize"), int{summary.RecordSize}},
          {QStringLiteral("variableCount"), int{summary.MaxVariablesPerRecord}}};
}

// Milliseconds are dropped; find() adds them to its key itself. `moment` must be valid, since an
// invalid QTime gives hour -1, which the cast would turn into 255.
ctlaccess::DateTimeFields fieldsOf(const QDateTime& moment) {
  const QDate date = moment.date();
  const QTime time = moment.time();
  return {static_cast<uint16_t>(date.year()),  static_cast<uint8_t>(date.month()),  static_cast<uint8_t>(date.day()),
          static_cast<uint8_t>(time.hour()),   static_cast<uint8_t>(time.minute()), static_cast<uint8_t>(time.second())};
}

}  // namespace

// One link with everything its commands share. The program state is given the addresses of this
// object's own members, so a Session must stay where it was built; LinkSession holds it by pointer
// for that reason as well.
class Session {
 public:
  // `view`: where the transfers show their progress; none, the progress line.
  Session(const ToolOptions& options, QTextStream& out, ctlaccess::TransferView* view = nullptr)
      : options_(options),
        out_(out),
        progress_(options.progress || ::isatty(STDERR_FILENO) != 0),
        policy_(ConsoleExchangePolicy(options.attemptsSeries, ::isatty(STDERR_FILENO) != 0)),
        state_(ctlaccess::ProgramHost{platform::currentProgram(), &boxes_, &pending_, nullptr,
                                      view != nullptr ? view : &progress_, nullptr, linklib::BindLinkLibrary,
                                      platform::temporaryFolder, &policy_, false}) {
    // pending_ is built before state_, which takes its address, so the Busy flag can be handed
    // over only here, once both exist.
    pending_.stopsBusyOf(&state_.link.Busy);
  }

  // The command's exit code is kept across close(), so neither the statistics nor the shutdown can
  // change it. When opening fails, close() is not called and no statistics appear.
  int run() {
    const int opened = open();
    if (opened != ExitDone) return opened;
    const int code = runCommand();
    close();
    return code;
  }

  // Binds the link library and opens the link: ExitDone, or the exit code
  // with the problem told.
  int open() {
    // The order matters: the override is in the environment before the library is bound, and the
    // options are in state_.link before openLink takes the port from there.
    mapPortForThisRun(options_);
    if (!state_.Start()) return ExitLinkNotOpened;
    applyLinkOptions();
    return openLink();
  }

  // Another command on the open link, with its own network number; a link
  // whose line was lost is opened anew first.
  int runCommand(const ToolOptions& options) {
    // The new options replace the old ones whole, but only the network number is passed on to the
    // link. Port, portion size and telephone number were applied in open() and are not applied
    // again, so they must be the same for every command of a session.
    options_ = options;
    state_.link.NetNumber = options.netNumber;
    // A failed reopening ends this command before it starts. lineLost_ stays set then, so the next
    // command tries to open the link again.
    if (lineLost_ && openLink() != ExitDone) return ExitLinkNotOpened;
    return runCommand();
  }

  // options_ is by now that of the last command run, so its --stats decides. The figures go to
  // standard error and leave standard output to the results; they are gathered before Shutdown,
  // and they do not enter problems_.
  void close() {
    if (options_.stats) {
      const QString port = linklib::portName(state_.link.Port);
      for (const QString& line :
           StatisticsLines(state_.transport.statistics(), port, state_.library.functions.err2str)) {
        PrintProblem(line);
      }
      // adaptive_ exists only when the portion size is chosen automatically and the link was
      // opened; with nothing recorded the line is left out.
      if (adaptive_ && !adaptive_->record().empty()) {
        PrintProblem(
            QStringLiteral("%1: portion sizes: %2").arg(port, ctlaccess::PortionSizeRecordText(adaptive_->record())));
      }
    }
    static_cast<void>(state_.Shutdown());
  }

  // What was told on standard error since the last call: the failures, and
  // the notes of a resumable read.
  QStringList takeProblems() { return std::exchange(problems_, {}); }
  QStringList takeNotes() { return std::exchange(notes_, {}); }
  bool interrupted() const { return pending_.interrupted(); }

  // The folder is found from the address of a function inside the library, so it is that of the
  // copy really loaded. The library must be bound before this is called.
  QString libraryFolder() const {
    return platform::moduleFolder(reinterpret_cast<const void*>(state_.library.functions.request));
  }

 private:
  void applyLinkOptions() {
    ctlaccess::LinkContext& link = state_.link;
    ctlaccess::LinkSettings& settings = state_.linkSettings;
    link.Port = options_.port;
    settings.SavedPort = options_.port;
    link.NetNumber = options_.netNumber;
    // The settings hold the portion size twice, as a position in PortionSizes and as a number, and
    // both must agree. options_.portionSize has to be one of the listed sizes: for any other, find
    // gives the end and the position would lie one past the last.
    const auto item = std::ranges::find(ctlaccess::PortionSizes, options_.portionSize);
    settings.PortionSizeItem = static_cast<int>(item - ctlaccess::PortionSizes.begin());
    settings.PortionSize = options_.portionSize;
    settings.PhoneNumber = ctlaccess::TrimPhoneNumber(options_.phone);
  }

  int runCommand() {
    // The cases that only break are served by RunTool before a Session is made; should one arrive
    // through LinkSession, it ends as bad usage. There is no default, so a compiler can warn when
    // a new Command lacks its case.
    switch (options_.command) {
      case Command::Journal: return journal();
      case Command::Flash: return flash();
      case Command::Clock: return clock();
      case Command::Find: return find();
      case Command::Info: return info();
      case Command::Power: return power();
      case Command::Vars: return vars();
      case Command::Help:
      case Command::Check:
      case Command::Ports:
      case Command::Round:
      case Command::RoundLine: break;
    }
    return ExitBadUsage;
  }

  int openLink() {
    // A negative result is the library's error code. Its text comes in code page 1251 and is
    // converted for the message, which also names the address the port leads to after --device or
    // --tcp.
    const int32_t opened = state_.panel.OpenLink(state_.link.Port);
    if (opened < 0) {
      const QString address = linklib::effectiveSettings(libraryFolder(), options_.port).linkAddress();
      problem(QStringLiteral("ctltool: cannot open %1 (%2): %3")
                  .arg(linklib::portName(options_.port), address,
                       platform::fromCp1251(state_.library.functions.err2str(opened))));
      return ExitLinkNotOpened;
    }
    // Only a successful opening gets this far, so this is the one place where lineLost_ is
    // cleared.
    state_.link.IsOpen = 1;
    lineLost_ = false;
    // Without --portion N the line's noise chooses; the time of a character is
    // known when the library knows the line's rate.
    state_.link.Baud = state_.library.functions.paramBaud(state_.link.Port);
    const uint32_t baud = state_.link.Baud;
    // Built at the first opening and kept through later ones, so what was learnt about the line
    // survives a reopening and the pointer in state_ stays good. A character is reckoned as ten
    // bit times: at 9600 baud 10.0 / 9600 is about 1.04 ms. An unknown rate is passed as 0.0.
    if (options_.portionAuto && !adaptive_) {
      adaptive_.emplace(ctlaccess::PortionSizes, baud > 0 ? 10.0 / baud : 0.0);
      state_.portionSizer = &*adaptive_;
    }
    return ExitDone;
  }

  // Told at once and also kept for takeProblems. It does not end the progress line, so a caller
  // that may have one on the screen does that first, as failed() does.
  void problem(const QString& text) {
    problems_ << text;
    PrintProblem(text);
  }

  // Notes can come while a transfer is drawing, so the progress line is ended first; otherwise the
  // text would run on behind the bar.
  void note(const QString& text) {
    progress_.endLine();
    notes_ << text;
    PrintProblem(text);
  }

  // What failed, on a line of its own, and the exit code of its class; Ctrl+C
  // stops whatever ran.
  int failed(Failure failure) {
    progress_.endLine();
    // The interruption is looked at before the line: a line lost while Ctrl+C was stopping the
    // exchange counts as stopped and does not set lineLost_. Text and exit code below both follow
    // the changed kind. `failure` is a copy, so the caller's own stays as it was.
    if (pending_.interrupted()) failure.kind = FailureClass::Stopped;
    if (failure.kind == FailureClass::LineLost) lineLost_ = true;
    problem(FailureText(failure));
    return ExitCodeOf(failure);
  }

  // A journal or software image read into the file of -o, resumable with
  // --resume.
  using FileRead = std::function<ctlaccess::Outcome<ctlaccess::TransferDone>(ctlaccess::TransferSink& sink,
                                                                               ctlaccess::OddFlashSizePolicy& oddSize)>;
  // The frame around both file reads: it prepares the answer about odd sizes, the resumption and
  // the sink, lets `read` do the transfer, then reports. `read` is called once, before this
  // returns, so it may hold references to the caller's locals.
  int readIntoFile(ResumableKind kind, const FileRead& read) {
    ConsoleOddSize answer(options_.oddSize);
    std::optional<ResumableRead> resumable;
    std::optional<ReportedSizeNoting> noting;
    // Without --resume both optionals stay empty and the read uses the plain answer and a plain
    // sink. `noting` refers to `answer` and `resumable`, so it is declared after them and
    // destroyed before them.
    if (options_.resume) {
      resumable.emplace(state_, kind, options_.outputPath,
                        options_.portionAuto ? QStringLiteral("auto") : QString::number(options_.portionSize),
                        [this](const QString& text) { note(text); });
      noting.emplace(answer, *resumable);
    }
    ctlaccess::OutputFileSink sink(options_.outputPath, options_.force,
                                   resumable ? std::optional(resumable->output()) : std::nullopt);
    // The two arms have different types; the cast makes both a reference to their common base, so
    // no copy is made.
    ctlaccess::OddFlashSizePolicy& oddSize = noting ? static_cast<ctlaccess::OddFlashSizePolicy&>(*noting) : answer;
    const auto done = read(sink, oddSize);
    // A failure is told before finish() runs, so any note finish() gives follows it. finish() is
    // called for a failed read too, which is why the early return stands below it.
    const int code = done ? ExitDone : failed(done.failure());
    if (resumable) resumable->finish(done.ok(), sink);
    if (!done) return code;
    const QString& file = done->keptAs;
    // QJsonValue takes signed 64-bit integers but has no unsigned constructor, hence the casts
    // here and for the held bytes.
    const auto bytes = static_cast<qint64>(done->bytes);
    QJsonObject fields{{QStringLiteral("file"), file}, {QStringLiteral("bytes"), bytes}};
    if (resumable) fields.insert(QStringLiteral("resumedFrom"), static_cast<qint64>(sink.heldBytes()));
    printResult(out_, options_, {QStringLiteral("%1\t%2").arg(file).arg(bytes)}, fields);
    return ExitDone;
  }

  // A journal read asks nothing about odd sizes, so the policy parameter has no name. `sizes` is
  // filled by the service and not printed.
  int journal() {
    ctlaccess::JournalSizes sizes;
    return readIntoFile(ResumableKind::Journal, [&](ctlaccess::TransferSink& sink, ctlaccess::OddFlashSizePolicy&) {
      return ctlaccess::ReadJournal(state_, options_.headOnly, sink, sizes);
    });
  }

  int flash() {
    uint32_t size = 0;
    return readIntoFile(ResumableKind::Flash, [&](ctlaccess::TransferSink& sink, ctlaccess::OddFlashSizePolicy& oddSize) {
      auto done = ctlaccess::ReadFlashImage(state_, oddSize, sink, size);
      // Unanswered is what is left when --odd-size was not given: ConsoleOddSize offers no size to
      // read. Only the text is replaced, by one that shows the reported size and the two possible
      // answers; the kind stays, so the exit code is still that of an unanswered question.
      // FailureText prints this text as it stands.
      if (!done && done.failure().kind == FailureClass::Unanswered) {
        Failure failure = done.failure();
        failure.text = QStringLiteral("the software image's size %1 is neither %2 nor %3 bytes: nothing read; "
                                      "answer with --odd-size standard or --odd-size reported")
                           .arg(size)
                           .arg(ctlaccess::StandardFlashSize)
                           .arg(ctlaccess::AltFlashSize);
        return ctlaccess::Outcome<ctlaccess::TransferDone>(failure);
      }
      return done;
    });
  }

  int clock() {
    if (options_.setClock) {
      // Without a time of its own the command takes this computer's local time. fieldsOf cuts the
      // milliseconds, so 12:30:15.900 is written as 12:30:15, and the weekday comes from
      // ClockSetting.
      const QDateTime moment = options_.clockSetting.value_or(QDateTime::currentDateTime());
      const ctlaccess::ControllerDateTime value = ctlaccess::ClockSetting(fieldsOf(moment));
      const auto written = ctlaccess::WriteControllerClock(state_, value);
      if (!written) return failed(written.failure());
      // Shows the value that was sent; the clock is not read back.
      printResult(out_, options_, {ctlaccess::FormatControllerClock(value)},
                  {{QStringLiteral("set"), isoMoment(value.year, value.month, value.day, value.hour, value.minute,
                                                     value.second)},
                   {QStringLiteral("weekday"), value.weekday}});
      return ExitDone;
    }
    const auto value = ctlaccess::ReadControllerClock(state_);
    if (!value) return failed(value.failure());
    const QString text = ctlaccess::FormatControllerClock(*value);
    printResult(out_, options_, {text},
                {{QStringLiteral("text"), text},
                 {QStringLiteral("time"),
                  isoMoment(value->year, value->month, value->day, value->hour, value->minute, value->second)},
                 {QStringLiteral("weekday"), value->weekday}});
    return ExitDone;
  }

  int find() {
    // For the last record the present moment only fills month, day and time with valid numbers,
    // while the year is replaced below by 65535.
    const QDateTime moment = options_.findLast ? QDateTime::currentDateTime() : options_.findAt;
    const ctlaccess::DateTimeFields fields = fieldsOf(moment);
    ctlaccess::RecordSearchKey key;
    // The last record: the year that lies after every time stamp.
    key.year = options_.findLast ? UINT16_MAX : fields.year;
    key.month = fields.month;
    key.day = fields.day;
    key.hour = fields.hour;
    key.minute = fields.minute;
    key.second = fields.second;
    key.millisecond = static_cast<uint16_t>(moment.time().msec());
    const auto answer = ctlaccess::FindJournalRecord(state_, key);
    if (!answer) return failed(answer.failure());
    const QString text = ctlaccess::SearchResultText(ctlaccess::FormatSearchKey(key), *answer);
    // Record number 0 means that no record matched. That is an answer and not a failure: the text
    // is printed, "found" is null and the exit code is still ExitDone.
    const QJsonValue found = answer->record == 0 ? QJsonValue::Null
                                                 : isoMoment(answer->year, answer->month, answer->day, answer->hour,
                                                             answer->minute, answer->second, answer->millisecond);
    // When the last record is searched, "key" comes out as null, because isoMoment has no text for
    // the year 65535.
    printResult(out_, options_, {QStringLiteral("%1\t%2").arg(answer->record).arg(text)},
                {{QStringLiteral("text"), text},
                 {QStringLiteral("key"), isoMoment(key.year, key.month, key.day, key.hour, key.minute, key.second,
                                                   key.millisecond)},
                 {QStringLiteral("record"), answer->record},
                 {QStringLiteral("found"), found}});
    return ExitDone;
  }

  int info() {
    const auto information = ctlaccess::ReadControllerInformation(state_, {});
    if (!information) return failed(information.failure());
    // A controller that gives no handler version is no failure; a fixed text stands in its place,
    // in the lines and in the JSON alike.
    const QString handler = information->handlerVersion ? ctlaccess::HandlerVersionText(*information->handlerVersion)
                                                        : QStringLiteral("Очень старая версия.");
    // A refused header prints no result at all, not even the handler version already read. The
    // exit code is the one checkJournal gives for a refused header.
    if (!information->summary) {
      problem(QStringLiteral("ctltool: the controller's journal header (%1 bytes) is refused: %2")
                  .arg(information->headerSize)
                  .arg(information->headerCheckText));
      return ExitFileNotWritten;
    }
    const JournalHeaderInfo& summary = *information->summary;
    QJsonObject fields = summaryFields(summary);
    // Added here because summaryFields knows only what stands in the journal header.
    fields.insert(QStringLiteral("handlerVersion"), handler);
    printResult(out_, options_,
                QStringList{handler, ctlaccess::HeaderVersionText(summary)} + ctlaccess::HeaderSummaryLines(summary),
                fields);
    return ExitDone;
  }

  int power() {
    const auto readings = ctlaccess::ReadPowerReadings(state_);
    if (!readings) return failed(readings.failure());
    const QString text = ctlaccess::FormatPowerReadings(*readings);
    // A reading that is not finite is null in the JSON; the text line is FormatPowerReadings' own.
    printResult(out_, options_, {text},
                {{QStringLiteral("text"), text},
                 {QStringLiteral("voltage"), reading(readings->voltage)},
                 {QStringLiteral("frequency"), reading(readings->frequency)},
                 {QStringLiteral("temperature"), reading(readings->temperature)}});
    return ExitDone;
  }

  // The variable read of linktest: one attempt, the answer's length checked.
  int vars() {
    linklib::AnswerBuffer answer{};
    // Calls the library's request function directly, so the series of attempts in policy_ play no
    // part. The length is passed in 16 bits: variableCount times kVariableBytes must not exceed
    // 65535.
    const linklib::VariableAnswer read = linklib::RequestVariables(
        state_.library.functions.request, state_.link.Port, state_.link.NetNumber, options_.firstVariable,
        static_cast<uint16_t>(options_.variableCount * kVariableBytes), answer);
    // Zero is the only success. A negative code is the library's own error and is passed on; a
    // positive one is none of its errors and is reported as an answer mismatch.
    if (read.code != 0) {
      Failure failure = state_.transport.FailureOf(read.code < 0 ? read.code : ZRV_ERR_ANSWER_MISMATCH,
                                                   QStringLiteral("vars"));
      return failed(failure);
    }
    QStringList lines;
    QJsonArray variables;
    for (uint32_t index = 0; index < options_.variableCount; ++index) {
      // The same 32 bits are shown in several readings: 0x3F800000 is 1 as a float and 1065353216
      // as an unsigned number. With firstVariable 100, index 2 gives row 3 and variable 102.
      const uint32_t value = wire::get32(read.data, index * kVariableBytes);
      // Rows count from 1, as linktest's grid shows them.
      const linklib::VariableRowTexts texts = linklib::FormatVariableRow(index + 1, options_.firstVariable + index, value);
      lines << QStringList(texts.begin(), texts.end()).join(u'\t');
      // The casts keep values above 2147483647 positive. A bit pattern that is no finite float
      // gives null for "float", while "unsigned" still holds it. Bits and hex are taken from the
      // row by position, so they depend on the order of columns in FormatVariableRow.
      variables.append(QJsonObject{{QStringLiteral("number"), static_cast<qint64>(options_.firstVariable + index)},
                                   {QStringLiteral("float"), reading(std::bit_cast<float>(value))},
                                   {QStringLiteral("unsigned"), static_cast<qint64>(value)},
                                   {QStringLiteral("bits"), texts[3].trimmed()},
                                   {QStringLiteral("hex"), texts[4].trimmed()}});
    }
    printResult(out_, options_, lines, {{QStringLiteral("variables"), variables}});
    return ExitDone;
  }

  // A copy, because runCommand replaces it for each command of a round.
  ToolOptions options_;
  // The caller's stream; it must outlive the session.
  QTextStream& out_;
  ConsoleBoxes boxes_;
  ConsolePendingMessages pending_;
  ConsoleProgress progress_;
  ctlaccess::SeriesExchangePolicy policy_;
  // Declared after the boxes, messages, progress and policy whose addresses it is given: members
  // are built in this order and destroyed in reverse, so those outlast it.
  ctlaccess::ProgramState state_;
  // Set by failed() when the line is lost; the next command of a round then reopens the link
  // first.
  bool lineLost_ = false;
  // state_.portionSizer points to the value inside, so it must not be replaced while the link is
  // in use.
  std::optional<ctlaccess::AdaptivePortionSize> adaptive_;
  QStringList problems_;
  QStringList notes_;
};

namespace {

// The check of the journal tab's loading, then the whole header summarised
// by the journal library as the information tab shows it.
int checkJournal(const ToolOptions& options, QTextStream& out) {
  ConsoleBoxes boxes;
  const QString program = QStringLiteral("ctltool");
  // The reader gets `boxes` to tell its problems on, and these go to standard error; here only the
  // exit code is left to give.
  const auto bytes = ctlaccess::ReadJournalFileHeader(options.journalPath, boxes, program);
  if (!bytes) return ExitFileNotWritten;
  JournalHeaderInfo summary{};
  // Zero means the header is accepted; `summary` is used only after that. Any other code is turned
  // into the journal library's own text.
  const int32_t check = _zj_ChkHeadStart(reinterpret_cast<const uint8_t*>(bytes->constData()),
                                         static_cast<uint32_t>(bytes->size()), &summary);
  if (check != 0) {
    PrintProblem(QStringLiteral("ctltool: %1: %2").arg(options.journalPath, platform::fromCp1251(_zj_Err2str(check))));
    return ExitFileNotWritten;
  }
  QJsonObject fields = summaryFields(summary);
  fields.insert(QStringLiteral("file"), options.journalPath);
  printResult(out, options, QStringList{ctlaccess::HeaderVersionText(summary)} + ctlaccess::HeaderSummaryLines(summary),
              fields);
  return ExitDone;
}

// Where each port leads, as the settings file of the link library ctltool
// loads and the run's mapping (--device, --tcp) make it. A device server is
// not reached here, so whether it exists is left open.
int listPorts(const ToolOptions& options, QTextStream& out) {
  // Set before the settings are worked out below, so the list shows this run's mapping as well.
  mapPortForThisRun(options);
  ConsoleBoxes boxes;
  linklib::BoundLinkLibrary library;
  // No link is opened. The library is bound only because its folder, found from a function's
  // address, is where the settings are looked up.
  if (linklib::BindLinkLibrary(library, linklib::BindingHost{platform::currentProgram(), &boxes}) != 0) {
    return ExitLinkNotOpened;
  }
  const QString folder = platform::moduleFolder(reinterpret_cast<const void*>(library.functions.request));
  QStringList lines;
  QJsonArray ports;
  for (int port = 0; port < linklib::kPortCount; ++port) {
    const linklib::PortSettings settings = linklib::effectiveSettings(folder, port);
    const bool serial = settings.kind == linklib::LinkKind::Serial;
    // For a device server the test stops at `serial`, so its address is never looked up as a file.
    const bool exists = serial && QFileInfo::exists(settings.device);
    lines << QStringLiteral("%1\t%2\t%3")
                 .arg(linklib::portName(port), settings.linkAddress(),
                      serial ? (exists ? QStringLiteral("present") : QStringLiteral("missing"))
                             : QStringLiteral("server"));
    // "exists" is null for a server, meaning not looked at, which a reader must tell apart from
    // false, a serial device that is missing.
    ports.append(QJsonObject{{QStringLiteral("port"), linklib::portName(port)},
                             {QStringLiteral("link"), settings.linkAddress()},
                             {QStringLiteral("exists"), serial ? QJsonValue(exists) : QJsonValue(QJsonValue::Null)}});
  }
  printResult(out, options, lines,
              {{QStringLiteral("ports"), ports}, {QStringLiteral("settingsFile"), linklib::settingsFilePath(folder)}});
  return ExitDone;
}

}  // namespace

LinkSession::LinkSession(const ToolOptions& link, QTextStream& out, ctlaccess::TransferView& view)
    : session_(std::make_unique<Session>(link, out, &view)) {}

// Defined here, where Session is a complete type; the header only declares it, and unique_ptr
// could not delete it there.
LinkSession::~LinkSession() = default;

int LinkSession::open() { return session_->open(); }

int LinkSession::run(const ToolOptions& command) { return session_->runCommand(command); }

QStringList LinkSession::takeProblems() { return session_->takeProblems(); }

QStringList LinkSession::takeNotes() { return session_->takeNotes(); }

bool LinkSession::interrupted() const { return session_->interrupted(); }

// Must be called by the owner: destroying the LinkSession prints no statistics.
void LinkSession::close() { session_->close(); }

int RunTool(const ToolOptions& options, QTextStream& out) {
  if (options.command == Command::Help) {
    out << UsageText();
    return ExitDone;
  }
  // Leaves before the test of the output path below, because a round's -o names a folder, which
  // may well exist already.
  if (options.command == Command::Round) return RunRound(options, out);
  if (options.command == Command::RoundLine) return RunRoundLine(options);
  if (options.command == Command::Check) return checkJournal(options, out);
  if (options.command == Command::Ports) return listPorts(options, out);
  // Tested before a Session is made, so the line is not opened for a read whose result could not
  // be kept.
  if (!options.outputPath.isEmpty() && QFileInfo::exists(options.outputPath) && !options.force) {
    PrintProblem(QStringLiteral("ctltool: %1 exists; --force replaces it").arg(options.outputPath));
    return ExitFileNotWritten;
  }
  Session session(options, out);
  return session.run();
}

}  // namespace ctltool
