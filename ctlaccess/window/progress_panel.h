#pragma once
// The progress panel at the bottom of the main window: elapsed time, status
// line and bar of a bulk transfer.
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include "ctlaccess/core/transfer_view.h"

namespace ctlaccess {

class ProgressPanel final : public QFrame, public TransferView {
  Q_OBJECT

 public:
  explicit ProgressPanel(QWidget* parent);

  // TransferView
  void setPanelVisible(bool visible) override { setVisible(visible); }
  void setInfoText(const QString& text) override { StTLJurInfo->setText(text); }
  void setTimeText(const QString& text) override { StTLJurTm->setText(text); }
  void setBarMaximum(int maximum) override { ProgressBJurLnk->setMaximum(maximum); }
  void setBarPosition(int position) override { ProgressBJurLnk->setValue(position); }
  void stepBar() override;

 private:
  QLabel* StTLJurTm = nullptr;
  QLabel* StTLJurInfo = nullptr;
  QProgressBar* ProgressBJurLnk = nullptr;
};

}  // namespace ctlaccess
