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

// Reads the bytes of `area` from offset `from` up to `byteCount` in portions
// of the sizes `sizer` gives (each told how its portion went), letting pending
// messages run before each, errors reported. The offset reached
// (`byteCount`), or the failure: the failed request's, a portion that came
// back short (its offset and counts), or Stopped when Busy was cleared.
Outcome<uint32_t> ReadAreaPortions(RequestTransport& transport, uint16_t area, uint32_t byteCount, PortionSizer& sizer,
                                   const QString& operation, const PortionHooks& hooks, uint32_t from = 0);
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
  // Once the sizes are known, before begin(): how many of the phases' first
  // bytes the sink holds already from an earlier read of the same areas; the
  // read goes on after them. A failure ends the transfer, nothing read.
  virtual Outcome<uint64_t> resumeFrom(const std::vector<TransferPhase>& /*phases*/) { return uint64_t{0}; }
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
  uint64_t bytes = 0;  // all the phases' bytes, those a sink held before included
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
  Outcome<uint64_t> readPhases(TransferJob& job, TransferSink& sink, uint32_t start, uint64_t held);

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

// A read that can be resumed: where the bytes of a read that ends unfinished
// are kept, and how many of those kept earlier a read goes on from.
struct ResumableOutput {
  QString partialPath;
  // Once the sizes are known: how many first bytes of the partial file
  // belong to this read; 0 reads from the start.
  std::function<Outcome<uint64_t>(const std::vector<TransferPhase>& phases)> resumeFrom;
};

// A transfer's bytes straight into a file, written whole or not at all: no
// staging file, no save question, no history. An existing file is replaced
// only when `replace` is set. A resumable read keeps what came whole of an
// unfinished read in its partial file, and goes on from there.
class OutputFileSink final : public TransferSink {
 public:
  OutputFileSink(const QString& target, bool replace, std::optional<ResumableOutput> resumable = std::nullopt)
      : file_(target, replace), resumable_(std::move(resumable)) {}
  Outcome<uint64_t> resumeFrom(const std::vector<TransferPhase>& phases) override;
  Outcome<Done> begin() override;
  Outcome<Done> write(std::span<const uint8_t> bytes) override;
  Outcome<QString> keep() override;
  void end() override;

  // The bytes the read went on from (0: it read from the start).
  uint64_t heldBytes() const { return held_; }
  // The bytes the partial file holds now that the read ended unfinished; 0
  // when nothing was kept.
  uint64_t keptBytes() const { return kept_; }

 private:
  Failure fileFailure() const;

  platform::OutputFile file_;
  std::optional<ResumableOutput> resumable_;
  uint64_t held_ = 0;
  bool begun_ = false;
  uint64_t kept_ = 0;
};

}  // namespace ctlaccess
