/*
 * Runs ctltool's commands over one link to a controller. RunLinkCommand opens a LinkSession, runs
 * one command and closes it; a caller with several commands may keep a session and call run for
 * each between open and close. The work is in State, which lends ctlaccess::ProgramState the
 * console's boxes, messages, progress view and exchange policy. Commands give back their result or
 * pass a Failure through failed, which picks the exit code and the text and remembers a lost line,
 * so the next run opens the link again.
 */
#include "ctltool/link_session.h"

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <optional>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/journal/journal_download.h"
#include "ctlaccess/services/clock.h"
#include "ctlaccess/services/clock_offset.h"
#include "ctlaccess/services/controller_info.h"
#include "ctlaccess/services/link_check.h"
#include "ctlaccess/services/flash_readout.h"
#include "ctlaccess/services/object_read.h"
#include "ctlaccess/services/power.h"
#include "ctlaccess/services/record_search.h"
#include "ctlaccess/transfer/output_file_sink.h"
#include "ctltool/command_table.h"
#include "ctltool/console_host.h"
#include "ctltool/exit_codes.h"
#include "ctltool/resumable_read.h"
#include "ctltool/statistics_text.h"
#include "ctltool/tool_text.h"
#include "link/port_settings.h"
#include "platform/cp1251_qt.h"
#include "platform/dynamic_library.h"
#include "platform/file_copy.h"
#include "platform/program_location.h"
#include "platform/serial_adapter.h"
#include "platform/terminal.h"
#include "wire/bytes.h"

namespace ctltool {
namespace {

using ctlaccess::Failure;
using ctlaccess::FailureClass;

// How often a stop is looked for while the line opens.
constexpr int kStopLookMs = 50;

// --device and --tcp through the link library's own per-run mapping.
void mapPortForThisRun(const ToolOptions& options) {
  if (options.device.isEmpty()) return;
  // The variable belongs to this process and nothing here unsets it, so a link opened again after
  // a loss goes to the same device.
  qputenv(linklib::overrideVariable(options.port).constData(), QFile::encodeName(options.device));
}

bool onTerminal() { return platform::isTerminal(platform::StandardStream::Error); }

// The sinks get the --force choice too, besides the check RunLinkCommand makes before anything is
// sent.
platform::Replacing replacingOf(const ToolOptions& options) {
  return options.force ? platform::Replacing::Allowed : platform::Replacing::Refused;
}

}  // namespace

QString LinkName(const ToolOptions& options) {
  const QString port = linklib::portName(options.port);
  // A TCP target shares the device field behind a "tcp:" prefix, so it is tested before a plain
  // device. "tcp:host:4001" loses its first four characters and gives "--tcp host:4001", as the
  // user typed it.
  if (options.device.startsWith(QStringLiteral("tcp:"))) return QStringLiteral("--tcp %1").arg(options.device.mid(4));
  if (!options.device.isEmpty()) return QStringLiteral("--device %1").arg(options.device);
  if (!options.phone.isEmpty()) return Text::tr("%1 dialling %2").arg(port, options.phone);
  return port;
}

class LinkSession::State {
 public:
  // A view given by the caller takes the place of the progress line; progress_ is still built, and
  // endLine is still called on it. The callback below keeps this pointer, so a State must stay
  // where it was made.
  State(const ToolOptions& options, ctlaccess::TransferView* view, std::function<void(const QString&)> tell)
      : options_(options),
        tell_(std::move(tell)),
        progress_(options.progress || onTerminal()),
        policy_(ConsoleExchangePolicy(options.attemptsSeries, onTerminal(), LinkName(options))),
        state_(ctlaccess::ProgramHost{platform::currentProgram(), &boxes_, &pending_, nullptr,
                                      view != nullptr ? view : &progress_, nullptr, linklib::BindLinkLibrary,
                                      platform::temporaryFolder, &policy_, false}) {
    pending_.stops([this] { state_.StopExchange(); });
  }

  // The device and trace variables are set before Start and before the port opens, so the library
  // finds them when it needs them. The result of openLink is held back until the trace has been
  // looked for.
  platform::Expected<platform::Done, CommandFailure> open() {
    mapPortForThisRun(options_);
    if (auto traced = askForTrace(); !traced) return traced.failure();
    if (!state_.Start()) return CommandFailure{ExitLinkNotOpened, Text::tr("ctltool: the link library cannot be used")};
    state_.UseLinkOptions(options_.port, options_.netNumber, options_.portionSize, options_.phone);
    auto opened = openLink();
    // The library makes the trace as it opens the port; it writes into no
    // file it did not make, so one that is not there now was refused.
    if (!options_.tracePath.isEmpty() && !platform::directoryEntryExists(options_.tracePath)) {
      return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: the trace %1 cannot be made").arg(options_.tracePath)};
    }
    // A trace that could not be made is thus told even when the link failed to open as well.
    return opened;
  }

  // Takes over the command's options and network number. Port, phone number and portion size were
  // given to state_ in open and are not set again here.
  CommandOutcome run(const ToolOptions& command) {
    options_ = command;
    state_.UseNetNumber(command.netNumber);
    // A failed opening leaves lineLost_ set, so the next command tries once more.
    if (lineLost_) {
      if (auto opened = openLink(); !opened) return opened.failure();
    }
    switch (command.command) {
      case Command::Journal: return journal();
      case Command::Flash: return flash();
      case Command::Clock: return clock();
      case Command::Find: return find();
      case Command::Info: return info();
      case Command::Power: return power();
      case Command::Vars: return vars();
      case Command::LinkCheck: return linkCheck();
      // Commands that need no link end up below, as an internal failure and not as bad usage.
      default: break;
    }
    return CommandFailure{ExitInternalFailure,
                          Text::tr("ctltool: %1 is no command of a link").arg(CommandName(command.command))};
  }

  // Prints the statistics if the options of the last command run ask for them, then shuts down.
  // The figures are gathered first because they come from the transport and use the library's
  // err2str.
  void close() {
    if (options_.stats) {
      RunStatistics statistics{linklib::portName(state_.link.Port), state_.transport().statistics(), {},
                               state_.library().functions.err2str};
      // Portion sizes were recorded only if openLink set up the adaptive choice.
      if (adaptive_) statistics.portionSizes = adaptive_->record();
      for (const QString& line : StatisticsLines(statistics)) PrintProblem(line);
    }
    static_cast<void>(state_.Shutdown());
  }

 private:
  // --trace through the link library's own per-run variable. A trace is
  // never written over, and the folder it goes to must be there.
  platform::Expected<platform::Done, CommandFailure> askForTrace() {
    if (options_.tracePath.isEmpty()) return platform::Done{};
    if (platform::directoryEntryExists(options_.tracePath)) {
      return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: %1 exists; a trace is never written over").arg(options_.tracePath)};
    }
    // This only names the file. Whether the library made it is seen in open, after the port was
    // tried.
    qputenv(linklib::traceVariable(options_.port).constData(), QFile::encodeName(options_.tracePath));
    return platform::Done{};
  }

  // Finds the folder of the link library from the address of one of its functions, so it works
  // only once Start has bound the library.
  QString libraryFolder() const {
    return platform::moduleFolder(reinterpret_cast<const void*>(state_.library().functions.request));
  }

  platform::Expected<platform::Done, CommandFailure> openLink() {
    // A stop while the line opens (dialling, a host lookup, a connect): the
    // library lets this program's timers run while it waits, and closing the
    // port gives the open up.
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, [this] {
      if (pending_.stopAsked()) state_.library().functions.setEvent(state_.link.Port, 1);
    });
    // Started before OpenPort, which holds this thread until the opening succeeds or fails.
    stopWatch.start(kStopLookMs);
    QElapsedTimer opening;
    opening.start();
    const int32_t opened = state_.panel().OpenPort();
    // Timed for failed openings too; linkCheck reports the latest. 1250000000 ns become 1.25 s.
    openSeconds_ = static_cast<double>(opening.nsecsElapsed()) / 1e9;
    stopWatch.stop();
    // Both conditions are needed: a link that did open is kept even if a stop arrived meanwhile,
    // and a failure without a stop gets the library's error text below.
    if (opened < 0 && pending_.stopAsked()) {
      return CommandFailure{StoppedExitCode(), Text::tr("ctltool: stopped while %1 opened").arg(LinkName(options_))};
    }
    if (opened < 0) {
      const QString address = linklib::effectiveSettings(libraryFolder(), options_.port).linkAddress();
      // A bare port name says little about where it leads, so its address is added in brackets. A
      // device or phone number is in LinkName already.
      const QString link = options_.device.isEmpty() && options_.phone.isEmpty()
                               ? QStringLiteral("%1 (%2)").arg(LinkName(options_), address)
                               : LinkName(options_);
      return CommandFailure{ExitLinkNotOpened,
                            Text::tr("ctltool: cannot open %1: \"%2\"")
                                .arg(link, platform::fromCp1251(state_.library().functions.err2str(opened)))};
    }
    lineLost_ = false;
    // Without --portion N the line's noise chooses; the time of a character is
    // known when the library knows the line's rate.
    const uint32_t baud = state_.link.Baud;
    // Made once in a session: after a reopening the same object goes on with what it has learnt,
    // and the pointer given to state_ stays good.
    if (options_.portionAuto && !adaptive_) {
      // A character is counted as ten bit times: at 9600 baud 10.0 / 9600 is about 0.00104 s. An
      // unknown rate is 0 and gives 0.0 instead of a division by zero.
      adaptive_.emplace(ctlaccess::PortionSizes, baud > 0 ? 10.0 / baud : 0.0);
      state_.UsePortionSizer(&*adaptive_);
    }
    return platform::Done{};
  }

  // Ends the progress line first, so the text does not run on behind the bar, then also passes the
  // text to the caller's tell, if there is one.
  void note(const QString& text) {
    progress_.endLine();
    PrintProblem(text);
    if (tell_) tell_(text);
  }

  // What failed, with the exit code of its class; a stop request stops
  // whatever ran.
  CommandFailure failed(Failure failure) {
    progress_.endLine();
    // Comes before the test for a lost line: an exchange cut off by a stop may fail in some other
    // class, and must neither be told as that nor mark the line as lost.
    if (pending_.stopAsked()) failure.kind = FailureClass::Stopped;
    if (failure.kind == FailureClass::LineLost) lineLost_ = true;
    return CommandFailure{ExitCodeOf(failure), FailureText(failure, LinkName(options_))};
  }

  // A journal or software image read into the file of -o: written whole, or
  // with --resume kept as it comes.
  using FileReadRun = std::function<ctlaccess::Outcome<ctlaccess::TransferDone>(
      ctlaccess::TransferSink& sink, ctlaccess::OddFlashSizePolicy& oddSize)>;
  // The shared frame of journal and flash: it chooses the sink and the answer to an odd size,
  // calls read with both, and turns the outcome into a FileRead or a CommandFailure. The sink
  // lives only for this call.
  CommandOutcome readIntoFile(ResumableKind kind, const FileReadRun& read) {
    ConsoleOddSize answer(options_.oddSize);
    if (!options_.resume) {
      ctlaccess::OutputFileSink sink(options_.outputPath, replacingOf(options_));
      const auto done = read(sink, answer);
      if (!done) return failed(done.failure());
      // The last number counts bytes held from an earlier run, and without --resume there are
      // none.
      return FileRead{done->keptAs, done->bytes, 0};
    }
    // Kept as text because it is either "auto" or a number such as "256".
    const QString portion = options_.portionAuto ? QStringLiteral("auto") : QString::number(options_.portionSize);
    ResumableRead sink(state_, kind, options_.outputPath, replacingOf(options_), portion,
                       [this](const QString& text) { note(text); });
    // Wraps the answer of --odd-size and knows the sink, so it must be declared after both.
    ReportedSizeNoting noting(answer, sink);
    const auto done = read(sink, noting);
    if (!done) {
      CommandFailure failure = failed(done.failure());
      failure.keptBytes = sink.keptBytes();
      // A partial file is named only when it holds something, so the user is not sent to look for
      // an empty one.
      if (failure.keptBytes != 0) failure.keptIn = PartialPath(options_.outputPath);
      return failure;
    }
    return FileRead{done->keptAs, done->bytes, sink.heldBytes()};
  }

  CommandOutcome journal() {
    ctlaccess::JournalSizes sizes;
    // The second parameter has no name because a journal read never asks about an odd size.
    return readIntoFile(ResumableKind::Journal, [&](ctlaccess::TransferSink& sink, ctlaccess::OddFlashSizePolicy&) {
      return ctlaccess::ReadJournal(state_, options_.headOnly, sink, sizes);
    });
  }

  CommandOutcome flash() {
    // Filled in by ReadFlashImage even when it fails as unanswered, which is how the message below
    // can name the size.
    uint32_t size = 0;
    return readIntoFile(ResumableKind::Flash, [&](ctlaccess::TransferSink& sink, ctlaccess::OddFlashSizePolicy& oddSize) {
      auto done = ctlaccess::ReadFlashImage(state_, oddSize, sink, size);
      // Only the text is replaced, since the options that answer the question are ctltool's own.
      // The kind stays Unanswered and leads to exit code 6.
      if (!done && done.failure().kind == FailureClass::Unanswered) {
        Failure failure = done.failure();
        failure.text = Text::tr("the software image's size %1 is neither %2 nor %3 bytes: nothing read; "
                                "answer with --odd-size standard or --odd-size reported")
                           .arg(size)
                           .arg(ctlaccess::StandardFlashSize)
                           .arg(ctlaccess::AltFlashSize);
        return ctlaccess::Outcome<ctlaccess::TransferDone>(failure);
      }
      return done;
    });
  }

  // The offset is measured before a set, so the set says what it corrected.
  CommandOutcome clock() {
    const auto offset = ctlaccess::MeasureClockOffset(state_);
    // A failed measurement ends the command here, before anything is written to the clock.
    if (!offset) return failed(offset.failure());
    if (options_.setClock) {
      if (options_.clockSetting) {
        const ctlaccess::ControllerDateTime value = ctlaccess::ClockSetting(ctlaccess::DateTimeFieldsOf(*options_.clockSetting));
        const auto written = ctlaccess::WriteControllerClock(state_, value);
        if (!written) return failed(written.failure());
        // A time given by the user has no uncertainty to report, unlike one taken from the
        // computer's clock below.
        return ClockSet{value, *offset, std::nullopt};
      }
      const auto set = ctlaccess::SetControllerClockToComputer(state_);
      if (!set) return failed(set.failure());
      return ClockSet{set->value, *offset, set->uncertainty};
    }
    const auto value = ctlaccess::ReadControllerClock(state_);
    if (!value) return failed(value.failure());
    return ClockRead{*value, *offset};
  }

  CommandOutcome find() {
    // With findLast the present moment only fills the fields below the year, and findAt is not
    // looked at.
    const QDateTime moment = options_.findLast ? QDateTime::currentDateTime() : options_.findAt;
    const ctlaccess::DateTimeFields fields = ctlaccess::DateTimeFieldsOf(moment);
    ctlaccess::RecordSearchKey key;
    // The last record: the year that lies after every time stamp.
    key.year = options_.findLast ? UINT16_MAX : fields.year;
    key.month = fields.month;
    key.day = fields.day;
    key.hour = fields.hour;
    key.minute = fields.minute;
    key.second = fields.second;
    // Taken from the moment itself, since the other fields come from DateTimeFields: 10:00:00.250
    // gives 250.
    key.millisecond = static_cast<uint16_t>(moment.time().msec());
    const auto answer = ctlaccess::FindJournalRecord(state_, key);
    if (!answer) return failed(answer.failure());
    return RecordFound{key, *answer};
  }

  CommandOutcome info() {
    const auto information = ctlaccess::ReadControllerInformation(state_, {});
    if (!information) return failed(information.failure());
    // The exchange went well and only the header was refused, so there is no Failure to pass to
    // failed; the exit code is chosen here.
    if (!information->summary) {
      return CommandFailure{ExitFileNotWritten, Text::tr("ctltool: the controller's journal header (%1 bytes) is "
                                                         "refused by the journal library: \"%2\"")
                                                    .arg(information->headerSize)
                                                    .arg(information->headerCheckText)};
    }
    return ControllerInfo{ctlaccess::HandlerVersionText(information->handlerVersion), *information->summary};
  }

  CommandOutcome power() {
    const auto readings = ctlaccess::ReadPowerReadings(state_);
    if (!readings) return failed(readings.failure());
    return PowerRead{*readings};
  }

  CommandOutcome linkCheck() {
    const linklib::PortSettings settings = linklib::effectiveSettings(libraryFolder(), options_.port);
    LinkChecked checked;
    checked.link = settings.linkAddress();
    checked.openSeconds = openSeconds_;
    // Other kinds of link have no local adapter to describe, so both fields keep their defaults.
    if (settings.kind == linklib::LinkKind::Serial) {
      checked.adapter = platform::serialAdapterFacts(settings.device);
      checked.lowLatency = platform::lowLatencyOfOpenDevice(settings.device);
    }
    auto check = ctlaccess::CheckLink(state_);
    if (!check) return failed(check.failure());
    // Stopped as every command is: the exit code says so, and half a run's
    // figures would only mislead.
    if (check->stopped) {
      // A stopped check comes back as a success with a flag, so a Failure is built for it. Going
      // through failed gives it the exit code of the signal.
      ctlaccess::Failure stopped(ctlaccess::FailureClass::Stopped);
      stopped.operation = ctlaccess::Operation::JournalData;
      return failed(stopped);
    }
    checked.check = std::move(*check);
    return checked;
  }

  // The variable read of linktest, through the request transport: counted,
  // checked and tried again like every other request.
  CommandOutcome vars() {
    // Holds the exchange until the function returns, so it has to be declared before the read. If
    // another exchange has it, the command ends as busy, with exit code 3.
    const ctlaccess::ExchangeScope exchange(state_);
    if (!exchange.taken()) return failed(ctlaccess::busyFailure());
    // The product must stay within 65535, as the cast drops higher bits.
    const auto bytes = static_cast<uint16_t>(options_.variableCount * kVariableBytes);
    const auto data = ctlaccess::ReadWholeObject(state_.transport(), options_.firstVariable, bytes,
                                                 ctlaccess::Operation::Variables, true);
    if (!data) return failed(data.failure());
    VariablesRead read{options_.firstVariable, {}};
    for (uint32_t index = 0; index < options_.variableCount; ++index) {
      // Values lie one after another, so number index starts index * kVariableBytes into the data.
      read.values.push_back(wire::get32(*data, index * kVariableBytes));
    }
    return read;
  }

  ToolOptions options_;
  std::function<void(const QString&)> tell_;
  ConsoleBoxes boxes_;
  ConsolePendingMessages pending_;
  ConsoleProgress progress_;
  ctlaccess::SeriesExchangePolicy policy_;
  // Declared after the boxes, messages, progress and policy it points to: members are built in
  // this order and destroyed in reverse, so those four outlive it.
  ctlaccess::ProgramState state_;
  // Set by failed, cleared by an opening that succeeds, read at the start of run.
  bool lineLost_ = false;
  double openSeconds_ = 0;
  std::optional<ctlaccess::AdaptivePortionSize> adaptive_;
};

LinkSession::LinkSession(const ToolOptions& link, ctlaccess::TransferView* view, std::function<void(const QString&)> tell)
    : state_(std::make_unique<State>(link, view, std::move(tell))) {}

// Defined here because destroying the unique_ptr needs the complete State, which only this file
// has.
LinkSession::~LinkSession() = default;

platform::Expected<platform::Done, CommandFailure> LinkSession::open() { return state_->open(); }

CommandOutcome LinkSession::run(const ToolOptions& command) { return state_->run(command); }

void LinkSession::close() { state_->close(); }

CommandOutcome RunLinkCommand(const ToolOptions& options) {
  // Nothing is sent when there is nowhere to put what comes.
  const bool reads = options.command == Command::Journal || options.command == Command::Flash;
  // Only the two reads into a file have a target to check; for other commands the text stays empty
  // and the link is opened at once.
  if (const QString refused = reads ? OutputTargetProblem(options.outputPath, options.force) : QString();
      !refused.isEmpty()) {
    return CommandFailure{ExitFileNotWritten, refused};
  }
  LinkSession session(options);
  if (auto opened = session.open(); !opened) return opened.failure();
  // Kept in a variable so that close can print the statistics and shut down before the outcome is
  // handed back, whether the command succeeded or failed.
  CommandOutcome outcome = session.run(options);
  session.close();
  return outcome;
}

}  // namespace ctltool
