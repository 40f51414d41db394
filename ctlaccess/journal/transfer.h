#pragma once
// The common bulk transfer: size requests, portions appended to the staging
// file, the progress panel, and the save step. The journal download and the
// software image readout differ only in what they hand in here.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ctlaccess/core/link_panel.h"
#include "ctlaccess/core/request_transport.h"
#include "ctlaccess/journal/staging_file.h"

namespace ctlaccess {

// The progress panel at the bottom of the main window.
class TransferView {
 public:
  virtual ~TransferView() = default;
  virtual void setPanelVisible(bool visible) = 0;
  virtual void setInfoText(const QString& text) = 0;
  virtual void setTimeText(const QString& text) = 0;
  virtual void setBarMaximum(int maximum) = 0;
  virtual void setBarPosition(int position) = 0;
  virtual void stepBar() = 0;
};

// The open and save dialogs. An empty initial path keeps what the dialog
// showed last time in this run.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual std::optional<QString> askSaveFileName(const QString& title, const QString& initialPath) = 0;
  virtual std::optional<QString> askOpenFileName(const QString& title, const QString& initialPath) = 0;
};

// Elapsed time as "ss", "mm:ss" or "hh:mm:ss" (hours not reduced modulo 24).
QString FormatElapsed(uint32_t milliseconds);

struct TransferPhase {
  uint16_t area = 0;
  uint32_t byteCount = 0;
  QString operation;
  std::function<QString(uint32_t done)> statusText;
};

struct TransferJob {
  // The size requests and any check of the sizes: fill the phases' byte
  // counts; the result is the error status (0 = go on).
  std::function<int32_t(std::vector<TransferPhase>& phases)> requestSizes;
  std::vector<TransferPhase> phases;
  std::function<QString(const std::vector<TransferPhase>& phases)> finalStatusText;
  QString saveQuestion;
  QString saveDialogTitle;
  QString failedCopyQuestion;  // "%1" is the staging file's name
  std::function<void(const QString& chosenName)> onSaved;
};

struct TransferHost {
  RequestTransport* transport = nullptr;
  const LinkSettings* linkSettings = nullptr;
  StagingFile* staging = nullptr;
  TransferView* view = nullptr;
  FileDialogs* dialogs = nullptr;
  const QStringList* journalHistory = nullptr;  // entry 0 starts the dialogs
  std::function<void()> refreshLinkPanel;
  std::function<uint32_t()> tickCount;  // milliseconds
};

class Transfer {
 public:
  explicit Transfer(TransferHost host) : host_(std::move(host)) {}

  void RunTransfer(TransferJob& job);

  // The save dialog, starting from the newest journal; a name of `size` or
  // more characters counts as no choice.
  std::optional<QString> AskSaveFileName(const QString& title, qsizetype size);
  // The open dialog's twin of AskSaveFileName.
  std::optional<QString> AskOpenFileName(const QString& title, qsizetype size);
  // Mode 0 copies, mode 1 moves; asks before replacing an existing target.
  bool CopyOrMoveFile(int mode, const QString& source, const QString& target);

  const TransferHost& host() const { return host_; }

 private:
  QString initialPath() const;
  std::optional<QString> askFileName(bool save, const QString& title, qsizetype size);

  TransferHost host_;
};

}  // namespace ctlaccess
