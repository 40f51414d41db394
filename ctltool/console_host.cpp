#include "ctltool/console_host.h"

#include <QCoreApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>

#include "ctlaccess/core/link_context.h"
#include "platform/cp1251_qt.h"
#include "platform/terminal_text.h"
#include "zrvclnk/link_error.h"

namespace ctltool {
namespace {

volatile std::sig_atomic_t interruptSeen = 0;

extern "C" void noteInterrupt(int) { interruptSeen = 1; }

ZrvRequestFunction boundRequest = nullptr;
int32_t lastRequestFailure = 0;
RequestStatistics statistics;

int32_t recordingRequest(int32_t port, const uint8_t* request, uint16_t requestLength, uint8_t* answer,
                         uint16_t answerRoom, uint16_t* answerLength) {
  const int32_t result = boundRequest(port, request, requestLength, answer, answerRoom, answerLength);
  ++statistics.requests;
  statistics.bytesSent += requestLength;
  if (result == 0) {
    ++statistics.answers;
    if (answerLength != nullptr) statistics.bytesReceived += *answerLength;
  } else {
    lastRequestFailure = result;
    ++statistics.failures[result];
  }
  return result;
}

QString oneLine(const QString& text) { return text.simplified(); }

constexpr int32_t code(zrvclnk::LinkError error) { return static_cast<int32_t>(error); }

}  // namespace

void PrintProblem(const QString& text) {
  std::fprintf(stderr, "%s\n", platform::terminalText(oneLine(text)).toUtf8().constData());
}

ConsoleBoxes::ConsoleBoxes(const ToolOptions& options)
    : oddSize_(options.oddSize), repeatsLeft_(options.attemptsSeries - 1) {}

platform::BoxAnswer ConsoleBoxes::show(const QString& text, const QString& caption, platform::BoxType type) {
  using platform::BoxAnswer;
  using platform::BoxType;
  switch (type) {
    case BoxType::Error:
    case BoxType::Warning:
      errorShown_ = true;
      PrintProblem(caption + QStringLiteral(": ") + text);
      return BoxAnswer::Ok;
    case BoxType::Question:
      // The repeat question after a series of attempts; every other
      // question (save the data read?) is answered yes.
      if (text.endsWith(QStringLiteral("Повторить операцию?"))) {
        if (repeatsLeft_ > 0) {
          --repeatsLeft_;
          return BoxAnswer::Yes;
        }
        PrintProblem(caption + QStringLiteral(": ") + text.left(text.lastIndexOf(u'\n')));
        return BoxAnswer::No;
      }
      return BoxAnswer::Yes;
    case BoxType::WarningYesNoCancel:
      // The odd software image size.
      if (oddSize_ == OddSizeAnswer::Standard) return BoxAnswer::Yes;
      if (oddSize_ == OddSizeAnswer::Reported) return BoxAnswer::No;
      questionUnanswered_ = true;
      PrintProblem(caption + QStringLiteral(": ") + text +
                   QStringLiteral(" (answer with --odd-size standard or --odd-size reported)"));
      return BoxAnswer::Cancel;
    case BoxType::WarningYesNo:
      // Replace the file being written, delete a staging file that could
      // not be copied: both yes, so nothing is left half done.
      return BoxAnswer::Yes;
  }
  return BoxAnswer::Cancel;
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
    started_.start();
    lastDrawn_.invalidate();
    return;
  }
  if (!drawn_) return;
  draw();
  std::fputc('\n', stderr);
  drawn_ = false;
}

void ConsoleProgress::stepBar() {
  ++position_;
  // At most ten redraws a second, and always the last one.
  if (shown_ && (!lastDrawn_.isValid() || lastDrawn_.elapsed() >= 100 || position_ >= maximum_)) draw();
}

void ConsoleProgress::draw() {
  constexpr int kBarWidth = 30;
  const int maximum = std::max(maximum_, 1);
  const int position = std::clamp(position_, 0, maximum);
  const int filled = position * kBarWidth / maximum;
  const double seconds = std::max<double>(static_cast<double>(started_.elapsed()) / 1000.0, 0.001);
  const double bytesDone = static_cast<double>(position) * portionSize_;
  const double rate = bytesDone / seconds;
  const double secondsLeft = rate > 0 ? static_cast<double>(maximum - position) * portionSize_ / rate : 0;
  const QString line = QStringLiteral("\r[%1%2] %3% %4  %5 B/s  left %6 s ")
                           .arg(QString(filled, u'#'), QString(kBarWidth - filled, u'.'))
                           .arg(position * 100 / maximum, 3)
                           .arg(info_)
                           .arg(rate, 0, 'f', 0)
                           .arg(secondsLeft, 0, 'f', 0);
  std::fputs(line.toUtf8().constData(), stderr);
  std::fflush(stderr);
  drawn_ = true;
  lastDrawn_.start();
}

std::optional<QString> StagedOutputDialogs::askSaveFileName(const QString&, const QString&) {
  asked_ = true;
  return path_;
}

std::optional<QString> StagedOutputDialogs::askOpenFileName(const QString&, const QString&) { return std::nullopt; }

void RecordRequestFailures(linklib::LinkFunctions& functions) {
  lastRequestFailure = 0;
  statistics = {};
  if (functions.request == &recordingRequest) return;
  boundRequest = functions.request;
  functions.request = &recordingRequest;
}

int32_t LastRequestFailure() { return lastRequestFailure; }

const RequestStatistics& RecordedStatistics() { return statistics; }

QStringList StatisticsLines(const RequestStatistics& recorded, const QString& portName, ZrvErr2strFunction errorText) {
  QStringList lines{QStringLiteral("%1: %2 requests, %3 answers, %4 bytes sent, %5 bytes received")
                        .arg(portName)
                        .arg(recorded.requests)
                        .arg(recorded.answers)
                        .arg(recorded.bytesSent)
                        .arg(recorded.bytesReceived)};
  for (const auto& [result, count] : recorded.failures) {
    const QString text = errorText != nullptr ? oneLine(platform::fromCp1251(errorText(result))) : QString();
    lines << QStringLiteral("%1: %2 failed with %3 %4").arg(portName).arg(count).arg(result).arg(text).trimmed();
  }
  return lines;
}

ExitCode ExitCodeForLinkResult(int32_t result, ZrvChkErrTypeFunction errorType) {
  using enum zrvclnk::LinkError;
  if (result <= code(RefusedFunction) && result >= code(RefusedOther)) return ExitRefused;
  if (result == ctlaccess::ErrStopped || (result < 0 && errorType != nullptr && errorType(result) == 0)) {
    return ExitNoAnswer;
  }
  return ExitLinkNotOpened;
}

}  // namespace ctltool
