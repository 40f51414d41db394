/*
 * Stands in for the window on a console: message boxes, repeated attempts, the question about an
 * odd size and the progress of a transfer become lines on standard error or answers fixed
 * beforehand, so nothing here waits for a user. Standard output is left to the results. The second
 * half puts failures into words: FailureText chooses the sentence by the failure's class and draws
 * on OperationText for what was being done and on FileProblemText for troubles with files. The
 * progress line stays open while it is redrawn, so it has to be ended before other text is
 * printed.
 */
#include "ctltool/console_host.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "ctltool/tool_text.h"
#include "platform/file_copy.h"
#include "platform/stop_signals.h"
#include "platform/terminal_text.h"

namespace ctltool {
namespace {

using ctlaccess::Failure;
using ctlaccess::FailureClass;
using ctlaccess::Operation;

}  // namespace

void PrintProblem(const QString& text) {
  // simplified() turns line breaks and runs of spaces into single spaces, so a text of several
  // lines still takes one line. The text is passed as an argument, not as the format, so a percent
  // sign in it does no harm.
  std::fprintf(stderr, "%s\n", platform::terminalText(text.simplified()).toUtf8().constData());
}

// Every box is answered No, whatever its type, after its text has been printed.
platform::BoxAnswer ConsoleBoxes::show(const QString& text, const QString& caption, platform::BoxType) {
  PrintProblem(QStringLiteral("%1: \"%2\"").arg(caption, text));
  return platform::BoxAnswer::No;
}

ctlaccess::SeriesExchangePolicy ConsoleExchangePolicy(int series, bool onTerminal, QString linkName) {
  // The lambda holds copies of its three values, since the policy lives on after this function
  // returns.
  return ctlaccess::SeriesExchangePolicy(series, [series, onTerminal, linkName](const Failure& failure, int failedSeries) {
    // Silent after the last series, because nothing is tried again then and the caller tells the
    // final failure. With 3 series the line appears after the first and the second; with 1 it
    // never does.
    if (!onTerminal || failedSeries >= series) return;
    PrintProblem(Text::tr("ctltool: %1: series %2 of %3 failed (%4), trying again")
                     .arg(OperationText(failure.operation))
                     .arg(failedSeries)
                     .arg(series)
                     .arg(FailureText(failure, linkName)));
  });
}

// No value means that no answer was given on the command line; Session::flash turns that into a
// hint at --odd-size. The standard size is given whatever was reported.
std::optional<uint32_t> ConsoleOddSize::sizeToRead(uint32_t reported) {
  switch (answer_) {
    case OddSizeAnswer::Standard: return ctlaccess::StandardFlashSize;
    case OddSizeAnswer::Reported: return reported;
    case OddSizeAnswer::Unanswered: break;
  }
  return std::nullopt;
}

void ConsolePendingMessages::letRun() {
  QCoreApplication::processEvents();
  // Asked at each call for as long as the stop request stands, so the stop is repeated until the
  // exchange has ended. stopExchange_ may be unset and is tested first.
  if (stopAsked() && stopExchange_) stopExchange_();
}

bool ConsolePendingMessages::stopAsked() const {
  return platform::StopSignals::received() != platform::StopRequest::None;
}

void ConsoleProgress::setPanelVisible(bool visible) {
  if (!shown_) return;
  if (visible) {
    // The clock starts at the first showing only, so a panel hidden and shown again keeps its
    // average rate over the whole time.
    if (!started_.isValid()) started_.start();
    return;
  }
  // Drawn once more before the line is ended, because showBytes may have skipped the latest
  // figures. If nothing was ever drawn, nothing is printed.
  if (drawn_) draw();
  endLine();
}

void ConsoleProgress::endLine() {
  // Makes repeated calls harmless: without a drawn line there is no empty line on the screen.
  if (!drawn_) return;
  std::fputc('\n', stderr);
  drawn_ = false;
}

void ConsoleProgress::showBytes(uint64_t done, uint64_t total) {
  // Stored even when the redraw is skipped, so that the next draw shows the newest figures.
  done_ = done;
  total_ = total;
  // At most ten redraws a second, and always the last one.
  if (shown_ && (!lastDrawn_.isValid() || lastDrawn_.elapsed() >= 100 || done_ >= total_)) draw();
}

void ConsoleProgress::draw() {
  constexpr int kBarWidth = 30;
  // A total of 0 counts as 1, which avoids a division by zero, and `done` is held at the total, so
  // the bar never grows past its width. With 500 of 2000 bytes, 7 of the 30 places are filled (7.5
  // cut down) and 25% is shown.
  const double total = static_cast<double>(std::max<uint64_t>(total_, 1));
  const double done = static_cast<double>(std::min(done_, total_));
  const int filled = static_cast<int>(done * kBarWidth / total);
  // At least one millisecond, so the first draw does not divide by zero. After 2 seconds, 500 of
  // 2000 bytes give 250 B/s and 1500 / 250 = 6 seconds left; with a rate of 0 the time left is
  // shown as 0.
  const double seconds = std::max<double>(static_cast<double>(started_.elapsed()) / 1000.0, 0.001);
  const double rate = done / seconds;
  const double secondsLeft = rate > 0 ? (total - done) / rate : 0;
  // The line starts over at the left edge, over the one drawn before.
  const QString line = QStringLiteral("\r") + Text::tr("[%1%2] %3% %4  %5 B/s  left %6 s ")
                           .arg(QString(filled, u'#'), QString(kBarWidth - filled, u'.'))
                           .arg(static_cast<int>(done * 100 / total), 3)
                           .arg(platform::terminalText(info_))
                           .arg(rate, 0, 'f', 0)
                           .arg(secondsLeft, 0, 'f', 0);
  std::fputs(line.toUtf8().constData(), stderr);
  // The line has no line break at its end, so it is flushed by hand to appear at once.
  std::fflush(stderr);
  drawn_ = true;
  // Restarts the 100 ms that showBytes waits between two draws.
  lastDrawn_.start();
}

QString OperationText(Operation operation) {
  switch (operation) {
    case Operation::None: break;
    case Operation::JournalHeaderSize: return Text::tr("asking the journal header's size");
    case Operation::JournalDataSize: return Text::tr("asking the journal data's size");
    case Operation::JournalHeader: return Text::tr("reading the journal header");
    case Operation::JournalData: return Text::tr("reading the journal data");
    case Operation::FlashSize: return Text::tr("asking the software image's size");
    case Operation::Flash: return Text::tr("reading the software image");
    case Operation::ClockRead: return Text::tr("reading the clock");
    case Operation::ClockWrite: return Text::tr("setting the clock");
    case Operation::RecordSearch: return Text::tr("finding the record");
    case Operation::HandlerVersion: return Text::tr("reading the handler's version");
    case Operation::Power: return Text::tr("reading the supply");
    case Operation::Variables: return Text::tr("reading the variables");
  }
  return {};
}

QString OutputTargetProblem(const QString& target, bool force) {
  // "-" is standard output to every other tool; a read never goes there.
  if (target == u"-") return Text::tr("ctltool: -o - is standard output; a read is written to a file only");
  // Tested whether or not `force` is given: --force lifts only the refusal of an existing file
  // below. An empty result means the target can be used.
  if (const auto blocker = platform::outputBlocker(target)) {
    return QStringLiteral("ctltool: %1").arg(FileProblemText(platform::fileProblem(*blocker, target)));
  }
  if (!force && platform::directoryEntryExists(target)) return Text::tr("ctltool: %1 exists; --force replaces it").arg(target);
  return {};
}

QString FileProblemText(const platform::Problem& problem) {
  // The colon belongs to the reason, so a message without one ends cleanly after the path. Both
  // are filled in by one arg call, so a "%2" within a path is not taken for a placeholder.
  const QString reason = problem.reason.isEmpty() ? QString() : QStringLiteral(": %1").arg(problem.reason);
  switch (problem.fault) {
    case platform::FileFault::Exists: return Text::tr("%1 exists; --force replaces it").arg(problem.path);
    case platform::FileFault::CannotCreate: return Text::tr("cannot create a file in %1%2").arg(problem.path, reason);
    case platform::FileFault::CannotRead: return Text::tr("cannot read %1%2").arg(problem.path, reason);
    case platform::FileFault::CannotWrite: return Text::tr("cannot write %1%2").arg(problem.path, reason);
    case platform::FileFault::NotRegular:
      return Text::tr("%1 is not a regular file of this user's alone").arg(problem.path);
    case platform::FileFault::SymbolicLink: return Text::tr("%1 is a symbolic link").arg(problem.path);
    case platform::FileFault::Other: break;
  }
  return problem.text;
}

QString FailureText(const Failure& failure, const QString& linkName) {
  const QString what = failure.operation == Operation::None
                           ? QStringLiteral("ctltool")
                           : QStringLiteral("ctltool: %1").arg(OperationText(failure.operation));
  // The library's side of the failure, its code and its quoted text, added to the classes where
  // the link itself is at fault.
  const QString library = QStringLiteral("%1 [%2] \"%3\"").arg(linkName).arg(failure.code).arg(failure.text);
  switch (failure.kind) {
    case FailureClass::ShortAnswer:
      // With an offset, one portion of a longer read came short, for example 100 bytes of 256 at
      // offset 512; without one, the whole answer did.
      if (failure.offset) {
        return Text::tr("%1: portion at offset %2: %3 bytes of %4")
            .arg(what)
            .arg(*failure.offset)
            .arg(failure.received)
            .arg(failure.expected);
      }
      return Text::tr("%1: short answer: %2 bytes of %3").arg(what).arg(failure.received).arg(failure.expected);
    case FailureClass::NoAnswer:
      return Text::tr("%1: no answer: %2; check the network number (--net) and the line").arg(what, library);
    case FailureClass::Damaged:
      return Text::tr("%1: damaged answers: %2; check the line (noise, baud rate) and the network number")
          .arg(what, library);
    case FailureClass::LineLost: return Text::tr("%1: line lost: %2").arg(what, library);
    case FailureClass::Refused:
      return Text::tr("%1: refused by the controller (its error %2): %3").arg(what).arg(failure.refusal).arg(library);
    case FailureClass::LinkNotOpen: return QStringLiteral("%1: %2").arg(what, library);
    // Names neither operation nor library text: the user asked for the stop, and the code it left
    // behind would only mislead.
    case FailureClass::Stopped: return Text::tr("ctltool: stopped");
    case FailureClass::Busy: return Text::tr("%1: another exchange runs").arg(what);
    case FailureClass::Local:
      // A local failure with a known file fault is worded by FileProblemText; without one it goes
      // on to the last line.
      if (failure.file.fault != platform::FileFault::Other) return QStringLiteral("ctltool: %1").arg(FileProblemText(failure.file));
      break;
    case FailureClass::Unanswered: break;
  }
  // Reached when the failure's own text says it all, such as the hint at --odd-size that
  // Session::flash puts in.
  return QStringLiteral("%1: %2").arg(what, failure.text);
}

}  // namespace ctltool
