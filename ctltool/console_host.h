#pragma once
// What ctltool puts where the window has boxes, questions and panels: boxes
// printed to standard error, the repeat and odd-size questions answered by the
// options, Ctrl+C as Stop, the progress line, and the file a transfer writes.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "ctlaccess/core/request_transport.h"
#include "ctlaccess/core/transfer_view.h"
#include "ctlaccess/services/flash_readout.h"
#include "ctlaccess/transfer/transfer.h"
#include "ctltool/tool_options.h"
#include "platform/message_box.h"
#include "platform/pending_messages.h"

namespace ctltool {

// One line on standard error.
void PrintProblem(const QString& text);

// The few boxes the core still shows itself (the binding's, the port's):
// each a line on standard error. Nothing is ever answered yes.
class ConsoleBoxes final : public platform::MessageBoxes {
 public:
  platform::BoxAnswer show(const QString& text, const QString& caption, platform::BoxType type) override;
};

// --attempts-series series of ten attempts for a failing exchange. While it
// waits on a terminal, one line per failed series says so.
ctlaccess::SeriesExchangePolicy ConsoleExchangePolicy(int series, bool onTerminal);

// --odd-size, or no answer.
class ConsoleOddSize final : public ctlaccess::OddFlashSizePolicy {
 public:
  explicit ConsoleOddSize(OddSizeAnswer answer) : answer_(answer) {}
  std::optional<uint32_t> sizeToRead(uint32_t reported) override;

 private:
  OddSizeAnswer answer_;
};

// Pending messages of a program without a window: Qt's events, and Ctrl+C,
// which stops the exchange as the Stop button does (Busy cleared).
class ConsolePendingMessages final : public platform::PendingMessages {
 public:
  // From here on SIGINT no longer ends the program; the exchange ends instead.
  ConsolePendingMessages();
  ~ConsolePendingMessages() override;
  ConsolePendingMessages(const ConsolePendingMessages&) = delete;
  ConsolePendingMessages& operator=(const ConsolePendingMessages&) = delete;

  void stopsBusyOf(int32_t* busy) { busy_ = busy; }
  void letRun() override;
  bool interrupted() const;

 private:
  int32_t* busy_ = nullptr;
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

// The statistics as --stats prints them, a failure's code with the library's
// text for it.
QStringList StatisticsLines(const ctlaccess::RequestStatistics& statistics, const QString& portName,
                            ZrvErr2strFunction errorText);

// The exit code of a failure's class.
ExitCode ExitCodeOf(const ctlaccess::Failure& failure);
// The one line that says what failed, with its numbers.
QString FailureText(const ctlaccess::Failure& failure);

}  // namespace ctltool
