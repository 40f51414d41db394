#pragma once
// The journal tab: download and loading of journals, the history field and
// the lines about the journal saved last.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/window/journal_info_window.h"

namespace ctlaccess {

class JournalTab final : public QWidget {
  Q_OBJECT

 public:
  explicit JournalTab(QWidget* parent);

  void attach(ProgramState& state);
  // The hidden journal header window, created after the main one.
  void setJournalInfoWindow(TFrmJHInfo* window) { journalInfo_ = window; }

  // The journal tab's half of RefreshLinkPanel.
  void ShowJournalState();
  void showJournalHistory();

 private:
  void SBtnJurLoadClick();

  ProgramState* state_ = nullptr;
  TFrmJHInfo* journalInfo_ = nullptr;

  QToolButton* SBtnJurLoad = nullptr;
  QComboBox* CBoxJurFile = nullptr;
  QGroupBox* GrBoxJurLink = nullptr;
  QToolButton* SBtnJurLink = nullptr;
  QCheckBox* ChcBoxJurHeadOnly = nullptr;
  QLabel* StTLJurIFile = nullptr;
  QLabel* StTLJurISize = nullptr;
};

}  // namespace ctlaccess
