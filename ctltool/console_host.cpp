#include "ctltool/console_host.h"

#include <QCoreApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>

#include "link/port_settings.h"
#include "platform/cp1251_qt.h"
#include "platform/terminal_text.h"

namespace ctltool {
namespace {

// The one thing a signal handler may set.
volatile std::sig_atomic_t interruptSeen = 0;

extern "C" void noteInterrupt(int) { interruptSeen = 1; }

QString oneLine(const QString& text) { return text.simplified(); }

using ctlaccess::Failure;
using ctlaccess::FailureClass;

}  // namespace

void PrintProblem(const QString& text) {
  std::fprintf(stderr, "%s\n", platform::terminalText(oneLine(text)).toUtf8().constData());
}

platform::BoxAnswer ConsoleBoxes::show(const QString& text, const QString& caption, platform::BoxType) {
  PrintProblem(caption + QStringLiteral(": ") + text);
  return platform::BoxAnswer::No;
}

ctlaccess::SeriesExchangePolicy ConsoleExchangePolicy(int series, bool onTerminal) {
  return ctlaccess::SeriesExchangePolicy(series, [series, onTerminal](const Failure& failure, int failedSeries) {
    if (!onTerminal || failedSeries >= series) return;
    PrintProblem(QStringLiteral("ctltool: %1: series %2 of %3 failed (%4), trying again")
                     .arg(failure.operation)
                     .arg(failedSeries)
                     .arg(series)
                     .arg(failure.text));
  });
}

std::optional<uint32_t> ConsoleOddSize::sizeToRead(uint32_t reported) {
  switch (answer_) {
    case OddSizeAnswer::Standard: return ctlaccess::StandardFlashSize;
    case OddSizeAnswer::Reported: return reported;
    case OddSizeAnswer::Unanswered: break;
  }
  return std::nullopt;
}

ConsolePendingMessages::ConsolePendingMessages() {
  interruptSeen = 0;
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

ConsolePendingMessages::~ConsolePendingMessages() { std::signal(SIGINT, SIG_DFL); }

void ConsolePendingMessages::letRun() {
  QCoreApplication::processEvents();
  if (interruptSeen != 0 && busy_ != nullptr) *busy_ = 0;
}

bool ConsolePendingMessages::interrupted() const { return interruptSeen != 0; }

void ConsoleProgress::setPanelVisible(bool visible) {
  if (!shown_) return;
  if (visible) {
    if (!started_.isValid()) started_.start();
    return;
  }
  if (drawn_) draw();
  endLine();
}

void ConsoleProgress::endLine() {
  if (!drawn_) return;
  std::fputc('\n', stderr);
  drawn_ = false;
}

void ConsoleProgress::showBytes(uint64_t done, uint64_t total) {
  done_ = done;
  total_ = total;
  // At most ten redraws a second, and always the last one.
  if (shown_ && (!lastDrawn_.isValid() || lastDrawn_.elapsed() >= 100 || done_ >= total_)) draw();
}

void ConsoleProgress::draw() {
  constexpr int kBarWidth = 30;
  const double total = static_cast<double>(std::max<uint64_t>(total_, 1));
  const double done = static_cast<double>(std::min(done_, total_));
  const int filled = static_cast<int>(done * kBarWidth / total);
  const double seconds = std::max<double>(static_cast<double>(started_.elapsed()) / 1000.0, 0.001);
  const double rate = done / seconds;
  const double secondsLeft = rate > 0 ? (total - done) / rate : 0;
  const QString line = QStringLiteral("\r[%1%2] %3% %4  %5 B/s  left %6 s ")
                           .arg(QString(filled, u'#'), QString(kBarWidth - filled, u'.'))
                           .arg(static_cast<int>(done * 100 / total), 3)
                           .arg(info_)
                           .arg(rate, 0, 'f', 0)
                           .arg(secondsLeft, 0, 'f', 0);
  std::fputs(line.toUtf8().constData(), stderr);
  std::fflush(stderr);
  drawn_ = true;
  lastDrawn_.start();
}

QStringList StatisticsLines(const ctlaccess::RequestStatistics& recorded, const QString& portName,
                            ZrvErr2strFunction errorText) {
  QStringList lines{QStringLiteral("%1: %2 requests, %3 answers, %4 bytes sent, %5 bytes received")
                        .arg(portName)
                        .arg(recorded.requests)
                        .arg(recorded.answers)
                        .arg(recorded.bytesSent)
                        .arg(recorded.bytesReceived)};
  if (recorded.requests > 0) lines << QStringLiteral("%1: %2").arg(portName, ctlaccess::RequestTimingText(recorded));
  for (const auto& [result, count] : recorded.failures) {
    const QString text = errorText != nullptr ? oneLine(platform::fromCp1251(errorText(result))) : QString();
    lines << QStringLiteral("%1: %2 failed with %3 %4").arg(portName).arg(count).arg(result).arg(text).trimmed();
  }
  return lines;
}

ExitCode ExitCodeOf(const Failure& failure) {
  switch (failure.kind) {
    case FailureClass::LinkNotOpen: return ExitLinkNotOpened;
    case FailureClass::NoAnswer:
    case FailureClass::Damaged:
    case FailureClass::LineLost:
    case FailureClass::ShortAnswer:
    case FailureClass::Busy: return ExitNoAnswer;
    case FailureClass::Refused: return ExitRefused;
    case FailureClass::Local: return ExitFileNotWritten;
    case FailureClass::Unanswered: return ExitQuestionUnanswered;
    case FailureClass::Stopped: return ExitInterrupted;
  }
  return ExitLinkNotOpened;
}

QString FailureText(const Failure& failure) {
  const QString what = failure.operation.isEmpty() ? QStringLiteral("ctltool") : QStringLiteral("ctltool: %1").arg(failure.operation);
  const QString library = QStringLiteral("%1 [%2] %3").arg(linklib::portName(failure.port)).arg(failure.code).arg(failure.text);
  switch (failure.kind) {
    case FailureClass::ShortAnswer:
      if (failure.offset) {
        return QStringLiteral("%1: portion at offset %2: %3 bytes of %4")
            .arg(what)
            .arg(*failure.offset)
            .arg(failure.received)
            .arg(failure.expected);
      }
      return QStringLiteral("%1: short answer: %2 bytes of %3").arg(what).arg(failure.received).arg(failure.expected);
    case FailureClass::NoAnswer:
      return QStringLiteral("%1: no answer: %2; check the network number (--net) and the line").arg(what, library);
    case FailureClass::Damaged:
      return QStringLiteral("%1: damaged answers: %2; check the line (noise, baud rate) and the network number")
          .arg(what, library);
    case FailureClass::LineLost: return QStringLiteral("%1: line lost: %2").arg(what, library);
    case FailureClass::Refused:
      return QStringLiteral("%1: refused by the controller (its error %2): %3").arg(what).arg(failure.refusal).arg(library);
    case FailureClass::LinkNotOpen: return QStringLiteral("%1: %2").arg(what, library);
    case FailureClass::Stopped: return QStringLiteral("ctltool: stopped");
    case FailureClass::Busy: return QStringLiteral("%1: another exchange runs").arg(what);
    case FailureClass::Local:
    case FailureClass::Unanswered: break;
  }
  return QStringLiteral("%1: %2").arg(what, failure.text);
}

}  // namespace ctltool
