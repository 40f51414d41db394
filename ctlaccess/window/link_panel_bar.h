#pragma once
// The control bar of the main window: the link panel (port, network number,
// portion size, telephone number, open and close, statistics, settings,
// Stop) and the About and Exit buttons. It hands what the user does to the
// link panel core and shows the look the core computes.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "ctlaccess/core/program_state.h"

namespace ctlaccess {

class LinkPanelBar final : public QWidget {
  Q_OBJECT

 public:
  explicit LinkPanelBar(QWidget* parent);

  // From here on the panel works on `state`.
  void attach(ProgramState& state);
  // The restored settings into the fields.
  void showSettings();
  // The link panel's half of RefreshLinkPanel.
  void RefreshLinkPanel();

 signals:
  void aboutClicked();
  void exitClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ProgramState* state_ = nullptr;

  QFrame* PnlCom = nullptr;
  QLabel* StTIDNet = nullptr;
  QLineEdit* EdIDNet = nullptr;
  QComboBox* CBoxSize = nullptr;
  QLineEdit* EdPhone = nullptr;
  QLabel* StTComName = nullptr;
  QToolButton* SBtnComSelect = nullptr;
  QToolButton* SBtnComOpenClose = nullptr;
  QToolButton* SBtnComState = nullptr;
  QToolButton* SBtnComSetup = nullptr;
  QToolButton* SBtnComStop = nullptr;
  QFrame* PnlInfo = nullptr;
  QToolButton* SBtnAbout = nullptr;
  QToolButton* SBtnExit = nullptr;
};

}  // namespace ctlaccess
