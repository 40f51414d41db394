#pragma once
// The bulk transfers: an area read portion by portion, and the common sequence
// around it (size requests, the staging file, the progress panel, the save
// step). The journal download and the software image readout differ only in
// what they hand in; the controller information reads the journal header with
// the portion loop alone.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ctlaccess/core/program_state.h"

namespace ctlaccess {

// Elapsed time as "ss", "mm:ss" or "hh:mm:ss" (hours not reduced modulo 24).
QString FormatElapsed(uint32_t milliseconds);

struct PortionHooks {
  // Before each portion, once the pending messages have run; `index` counts
  // the portions from 0.
  std::function<void(int index)> beforePortion = [](int) {};
  // The bytes of each portion that came back whole, in order.
  std::function<void(const uint8_t* data, uint16_t count)> takePortion = [](const uint8_t*, uint16_t) {};
  // After each request, whole or not, with the count of bytes arrived so far.
  std::function<void(uint32_t done)> afterRequest = [](uint32_t) {};
};

// Reads `byteCount` bytes of `area` from offset 0 in portions of at most
// `portionSize`, letting pending messages run before each. 0 when every byte
// arrived; else the failed request's code (its message shown), or 1 for a
// portion that came back short or an exchange stopped (Busy cleared).
int32_t ReadAreaPortions(RequestTransport& transport, uint16_t area, uint32_t byteCount, uint16_t portionSize,
                         const QString& operation, const PortionHooks& hooks);

struct TransferPhase {
  uint16_t area = 0;
  uint32_t byteCount = 0;
  QString operation;
  std::function<QString(uint32_t done)> statusText = [](uint32_t) { return QString(); };
};

struct TransferJob {
  // The size requests and any check of the sizes: fill the phases' byte
  // counts; the result is the error status (0 = go on).
  std::function<int32_t(std::vector<TransferPhase>& phases)> requestSizes = [](std::vector<TransferPhase>&) {
    return 0;
  };
  std::vector<TransferPhase> phases;
  std::function<QString(const std::vector<TransferPhase>& phases)> finalStatusText =
      [](const std::vector<TransferPhase>&) { return QString(); };
  QString saveQuestion;
  QString saveDialogTitle;
  QString failedCopyQuestion;  // "%1" is the staging file's name
  std::function<void(const QString& chosenName)> onSaved = [](const QString&) {};
};

class Transfer {
 public:
  explicit Transfer(ProgramState& state) : state_(state) {}

  // Returns at once while another exchange runs. However it ends (an
  // exception included) Busy is cleared, the panel hidden and the staging
  // file deleted unless the user chose to keep it.
  void RunTransfer(TransferJob& job);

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
  int32_t readPhases(TransferJob& job, uint32_t start);
  bool offerToSave(TransferJob& job);

  ProgramState& state_;
};

}  // namespace ctlaccess
