#pragma once
// What ctltool puts where the window has boxes and dialogs: boxes printed to
// standard error and answered by the options, a save dialog that names the
// file being written, and a record of how the link library's requests failed.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

#include "ctlaccess/core/transfer_view.h"
#include "ctltool/tool_options.h"
#include "link/link_functions.h"
#include "platform/file_dialogs.h"
#include "platform/message_box.h"
#include "platform/pending_messages.h"

namespace ctltool {

class ConsoleBoxes final : public platform::MessageBoxes {
 public:
  explicit ConsoleBoxes(const ToolOptions& options);
  platform::BoxAnswer show(const QString& text, const QString& caption, platform::BoxType type) override;

  // An error or warning was shown.
  bool errorShown() const { return errorShown_; }
  // A question was left without the answer it needed (the odd size).
  bool questionUnanswered() const { return questionUnanswered_; }

 private:
  OddSizeAnswer oddSize_;
  int repeatsLeft_;
  bool errorShown_ = false;
  bool questionUnanswered_ = false;
};

// The save dialog answers with the file being written; the open dialog cancels.
class StagedOutputDialogs final : public platform::FileDialogs {
 public:
  explicit StagedOutputDialogs(QString path) : path_(std::move(path)) {}
  std::optional<QString> askSaveFileName(const QString& title, const QString& initialPath) override;
  std::optional<QString> askOpenFileName(const QString& title, const QString& initialPath) override;
  // The save dialog came: the data were read whole.
  bool asked() const { return asked_; }

 private:
  QString path_;
  bool asked_ = false;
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

// The progress panel as one line on standard error, redrawn in place: a bar,
// the panel's text, the rate and the time left. Shown only when asked for.
class ConsoleProgress final : public ctlaccess::TransferView {
 public:
  ConsoleProgress(bool shown, uint16_t portionSize) : shown_(shown), portionSize_(portionSize) {}
  void setPanelVisible(bool visible) override;
  void setInfoText(const QString& text) override { info_ = text; }
  void setTimeText(const QString&) override {}
  void setBarMaximum(int maximum) override { maximum_ = maximum; }
  void setBarPosition(int position) override { position_ = position; }
  void stepBar() override;

 private:
  void draw();

  const bool shown_;
  const uint16_t portionSize_;
  bool drawn_ = false;
  int maximum_ = 0;
  int position_ = 0;
  QString info_;
  QElapsedTimer started_;
  QElapsedTimer lastDrawn_;
};

// What the requests of a run did, counted where they pass through the link
// library: the library keeps its own statistics behind its C interface.
struct RequestStatistics {
  uint64_t requests = 0;
  uint64_t answers = 0;
  uint64_t bytesSent = 0;      // request frames' payloads
  uint64_t bytesReceived = 0;  // answers' payloads
  std::map<int32_t, uint64_t> failures;  // by the library's result code
};

// The link library's request wrapped so that the last failing result is kept
// and every request counted; there is one link library in a process, so one
// record.
void RecordRequestFailures(linklib::LinkFunctions& functions);
int32_t LastRequestFailure();
const RequestStatistics& RecordedStatistics();

// The statistics as `--stats` prints them, a failure's code with the library's
// text for it.
QStringList StatisticsLines(const RequestStatistics& statistics, const QString& portName,
                            ZrvErr2strFunction errorText);

// The exit code for a failing result of the link library.
ExitCode ExitCodeForLinkResult(int32_t code, ZrvChkErrTypeFunction errorType);

// One line on standard error.
void PrintProblem(const QString& text);

}  // namespace ctltool
