#pragma once
// The bulk transfers: an area read portion by portion, and the common sequence
// around it (size requests, the progress panel, where the bytes go). The
// journal download and the software image readout differ only in what they
// hand in; the controller information reads the journal header with the
// portion loop alone. Where the bytes go is a sink's business: the window's
// staging file and save step (save_step.h), or a file written whole
// (output_file_sink.h).
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"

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
                                   Operation operation, const PortionHooks& hooks, uint32_t from = 0);
// The sizer of the program's transfers: its own, or the link panel's size.
PortionSizer& TransferPortionSizer(ProgramState& state, FixedPortionSize& panelSize);

struct TransferPhase {
  uint16_t area = 0;
  uint32_t byteCount = 0;
  Operation operation = Operation::None;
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

// The common transfer sequence. Returns at once while another exchange runs.
// However it ends (an exception included) Busy is cleared, the panel hidden
// and the sink ended.
Outcome<TransferDone> RunTransfer(ProgramState& state, TransferJob& job, TransferSink& sink);

}  // namespace ctlaccess
