#pragma once
// The bulk transfers: an area read portion by portion, and the common sequence
// around it (size requests, the progress panel, where the bytes go). The
// journal download and the software image readout differ only in what they
// hand in; the controller information reads the journal header with the
// portion loop alone.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"
#include "platform/output_file.h"

namespace ctlaccess {

// Elapsed time as "ss", "mm:ss" or "hh:mm:ss" (hours not reduced modulo 24).
QString FormatElapsed(uint32_t milliseconds);

struct PortionHooks {
  // Before each portion, once the pending messages have run; `index` counts
  // the portions from 0.
  std::function<void(int index)> beforePortion = [](int) {};
  // The bytes of each portion that came back whole, in order.
  std::function<void(std::span<const uint8_t> data)> takePortion = [](std::span<const uint8_t>) {};
  // After each request, whole or not, with the count of bytes arrived so far.
  std::function<void(uint32_t done)> afterRequest = [](uint32_t) {};
};

// Reads `byteCount` bytes of `area` from offset 0 in portions of the sizes
// `sizer` gives (each told how its portion went), letting pending messages
// run before each, errors reported. The bytes read, or the failure: the
// failed request's, a portion that came back short (its offset and counts),
// or Stopped when Busy was cleared.
Outcome<uint32_t> ReadAreaPortions(RequestTransport& transport, uint16_t area, uint32_t byteCount, PortionSizer& sizer,
                                   const QString& operation, const PortionHooks& hooks);
// The sizer of the program's transfers: its own, or the link panel's size.
PortionSizer& TransferPortionSizer(ProgramState& state, FixedPortionSize& panelSize);

struct TransferPhase {
  uint16_t area = 0;
  uint32_t byteCount = 0;
  QString operation;
  std::function<QString(uint32_t done)> statusText = [](uint32_t) { return QString(); };
};

struct TransferJob {
  // The size requests and any check of the sizes: fill the phases' byte counts.
  std::function<Outcome<Done>(std::vector<TransferPhase>& phases)> requestSizes = [](std::vector<TransferPhase>&) {
    return Outcome<Done>(Done{});
  };
  std::vector<TransferPhase> phases;
  std::function<QString(const std::vector<TransferPhase>& phases)> finalStatusText =
      [](const std::vector<TransferPhase>&) { return QString(); };
};

// Where a transfer's bytes go.
class TransferSink {
 public:
  virtual ~TransferSink() = default;
  // Before the first portion. A failure: there is nowhere to write, and
  // nothing is read.
  virtual Outcome<Done> begin() = 0;
  // Each portion, in order. After a failure the rest is still read (and not
  // written), and nothing is kept.
  virtual Outcome<Done> write(std::span<const uint8_t> bytes) = 0;
  // Every byte arrived and was written: the name they are kept under, empty
  // when the user chose not to keep them.
  virtual Outcome<QString> keep() = 0;
  // The transfer is over, however it ended: what was not kept goes.
  virtual void end() = 0;
};

struct TransferDone {
  uint64_t bytes = 0;
  QString keptAs;  // empty: read whole, not kept
};

class Transfer {
 public:
  explicit Transfer(ProgramState& state) : state_(state) {}

  // Returns at once while another exchange runs. However it ends (an
  // exception included) Busy is cleared, the panel hidden and the sink ended.
  Outcome<TransferDone> RunTransfer(TransferJob& job, TransferSink& sink);

  // The save dialog, starting from the newest journal; a name of `size` or
  // more characters counts as no choice.
  std::optional<QString> AskSaveFileName(const QString& title, qsizetype size);
  // The open dialog's twin of AskSaveFileName.
  std::optional<QString> AskOpenFileName(const QString& title, qsizetype size);
  // Mode 0 copies, mode 1 moves; asks before replacing an existing target.
  bool CopyOrMoveFile(int mode, const QString& source, const QString& target);

 private:
  QString initialPath() const;
  std::optional<QString> askFileName(bool save, const QString& title, qsizetype size);
  Outcome<uint64_t> readPhases(TransferJob& job, TransferSink& sink, uint32_t start);

  ProgramState& state_;
};

// The texts and the last step of the window's save step.
struct SaveStep {
  QString saveQuestion;
  QString saveDialogTitle;
  QString failedCopyQuestion;  // "%1" is the staging file's name
  std::function<void(const QString& chosenName)> onSaved = [](const QString&) {};
};

// The window's sink: the staging file, then the question whether to save, the
// save dialog and the copy to the chosen name. After a failed copy the user
// may keep the staging file.
class StagingSink final : public TransferSink {
 public:
  StagingSink(ProgramState& state, SaveStep step) : state_(state), step_(std::move(step)) {}
  Outcome<Done> begin() override;
  Outcome<Done> write(std::span<const uint8_t> bytes) override;
  Outcome<QString> keep() override;
  void end() override;

 private:
  ProgramState& state_;
  SaveStep step_;
  bool keepStagingFile_ = false;
};

// A transfer's bytes straight into a file, written whole or not at all: no
// staging file, no save question, no history. An existing file is replaced
// only when `replace` is set.
class OutputFileSink final : public TransferSink {
 public:
  OutputFileSink(const QString& target, bool replace) : file_(target, replace) {}
  Outcome<Done> begin() override;
  Outcome<Done> write(std::span<const uint8_t> bytes) override;
  Outcome<QString> keep() override;
  void end() override { file_.discard(); }

 private:
  Failure fileFailure() const;

  platform::OutputFile file_;
};

}  // namespace ctlaccess
