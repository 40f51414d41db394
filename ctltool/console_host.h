#pragma once
// What ctltool puts where the window has boxes, questions and panels: boxes
// printed to standard error, the repeat and odd-size questions answered by the
// options, a stop request (Ctrl+C, SIGTERM, SIGHUP) as Stop, the progress
// line, and the one line that tells what failed.
#include <QElapsedTimer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "ctlaccess/core/request_transport.h"
#include "ctlaccess/core/transfer_view.h"
#include "ctlaccess/services/flash_readout.h"
#include "ctltool/tool_options.h"
#include "platform/message_box.h"
#include "platform/pending_messages.h"

namespace ctltool {

// One line on standard error, made safe for a terminal.
void PrintProblem(const QString& text);

// The few boxes the core still shows itself (the binding's, the port's):
// each a line on standard error. Nothing is ever answered yes.
class ConsoleBoxes final : public platform::MessageBoxes {
 public:
  platform::BoxAnswer show(const QString& text, const QString& caption, platform::BoxType type) override;
};

// --attempts-series series of ten attempts for a failing exchange. While it
// waits on a terminal, one line per failed series says so.
ctlaccess::SeriesExchangePolicy ConsoleExchangePolicy(int series, bool onTerminal, QString linkName);

// --odd-size, or no answer.
class ConsoleOddSize final : public ctlaccess::OddFlashSizePolicy {
 public:
  explicit ConsoleOddSize(OddSizeAnswer answer) : answer_(answer) {}
  std::optional<uint32_t> sizeToRead(uint32_t reported) override;

 private:
  OddSizeAnswer answer_;
};

// Pending messages of a program without a window: Qt's events, and a stop
// request (platform/stop_signals.h), which stops the exchange as the Stop
// button does.
class ConsolePendingMessages final : public platform::PendingMessages {
 public:
  void stops(std::function<void()> stopExchange) { stopExchange_ = std::move(stopExchange); }
  void letRun() override;
  bool stopAsked() const;

 private:
  std::function<void()> stopExchange_;
};

// The progress panel as one line on standard error, redrawn in place: a bar
// of the bytes read, the panel's text, the rate and the time left. Shown only
// when asked for.
class ConsoleProgress final : public ctlaccess::TransferView {
 public:
  explicit ConsoleProgress(bool shown) : shown_(shown) {}
  void setPanelVisible(bool visible) override;
  void setInfoText(const QString& text) override { info_ = text; }
  void showBytes(uint64_t done, uint64_t total) override;
  // Ends a progress line that is drawn, so a message starts on a line of its own.
  void endLine();

 private:
  void draw();

  const bool shown_;
  bool drawn_ = false;
  uint64_t done_ = 0;
  uint64_t total_ = 0;
  QString info_;
  QElapsedTimer started_;
  QElapsedTimer lastDrawn_;
};

// ctltool's words for a problem with a file.
QString FileProblemText(const platform::Problem& problem);
// Why nothing may be written at `target`, checked before a controller is
// asked or a journal read: a link, device, pipe or socket is never replaced
// or written through, and an existing file only with --force. Empty when
// the target may be written.
QString OutputTargetProblem(const QString& target, bool force);
// ctltool's words for an operation with the controller.
QString OperationText(ctlaccess::Operation operation);
// The one line that says what failed, with its numbers; `linkName` names the
// link as the user gave it.
QString FailureText(const ctlaccess::Failure& failure, const QString& linkName);

}  // namespace ctltool
