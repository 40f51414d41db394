#pragma once
// The main window of ctlaccess: the link panel, the four tabs and the progress
// panel. It builds the program's state with itself as view and hands every
// decision to the core; each tab's controls and handlers live in a file of
// their own.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <memory>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/window/journal_info_window.h"

namespace ctlaccess {

// What the window needs from outside: where the program lives (its settings
// and link library are found from there) and how to ask the user. Without
// `dialogs` the window's own file dialogs are used.
struct MainWindowHost {
  platform::ProgramLocation program;
  platform::MessageBoxes* boxes = nullptr;
  platform::FileDialogs* dialogs = nullptr;
};

// A main window, so that screen readers see a frame, not a panel.
class TFrmMain : public QMainWindow, private ProgramView, private TransferView {
  Q_OBJECT

 public:
  explicit TFrmMain(const MainWindowHost& host, QWidget* parent = nullptr);
  ~TFrmMain() override;

  // False when the start sequence ended the program (the link library could
  // not be bound); the window is then never shown.
  bool started() const { return started_; }

  // The shutdown sequence; harmless when repeated.
  void FormDestroy();

  // The hidden journal header window, created after this one.
  void setJournalInfoWindow(TFrmJHInfo* window) { journalInfo_ = window; }

  const ProgramState& state() const { return *state_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ProgramView
  void beginStart() override;
  void settingsRestored() override;
  void fillDateTimeFields() override;
  void refreshLinkPanel() override;
  void journalHistoryChanged() override;
  void closeProgram() override;
  // TransferView: the progress panel
  void setPanelVisible(bool visible) override;
  void setInfoText(const QString& text) override;
  void setTimeText(const QString& text) override;
  void setBarMaximum(int maximum) override;
  void setBarPosition(int position) override;
  void stepBar() override;

  void buildControlBar();
  void buildJournalTab();
  void buildFlashTab();
  void buildClockTab();
  void buildInfoTab();
  void buildProgressPanel();
  void buildFileDialogs();
  void connectLinkPanel();
  void connectJournalTab();
  void connectFlashTab();
  void connectInfoTab();
  void connectClockTab();
  void connectPowerButton();

  void RefreshLinkPanel();
  void ShowJournalState();
  void showJournalHistory();
  void SBtnAboutClick();
  void SBtnJurLoadClick();
  void SBtnGetClick();
  void BtnI1Click();
  void Timer1Timer();

  bool started_ = false;
  platform::QtPendingMessages pendingMessages_;
  std::unique_ptr<platform::FileDialogs> ownDialogs_;
  std::unique_ptr<ProgramState> state_;
  TFrmJHInfo* journalInfo_ = nullptr;

 public:
  // Controls, named as the window's design names them.
  QWidget* ControlBar1 = nullptr;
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

  QTabWidget* PgCtrl = nullptr;
  QWidget* TabSJur = nullptr;
  QToolButton* SBtnJurLoad = nullptr;
  QComboBox* CBoxJurFile = nullptr;
  QGroupBox* GrBoxJurLink = nullptr;
  QToolButton* SBtnJurLink = nullptr;
  QCheckBox* ChcBoxJurHeadOnly = nullptr;
  QLabel* StTLJurIFile = nullptr;
  QLabel* StTLJurISize = nullptr;

  QWidget* TabSGet = nullptr;
  QGroupBox* GrBoxGet = nullptr;
  QToolButton* SBtnGet = nullptr;

  QWidget* TabSDTTM = nullptr;
  QGroupBox* GrBoxGDTTM = nullptr;
  QPushButton* BtnGDTTM = nullptr;
  QLabel* StTxtGDTTM = nullptr;
  QGroupBox* GrBoxSDTTM = nullptr;
  QLineEdit* EdDDD = nullptr;
  QLineEdit* EdDMM = nullptr;
  QLineEdit* EdDYY = nullptr;
  QLineEdit* EdTHH = nullptr;
  QLineEdit* EdTMM = nullptr;
  QLineEdit* EdTSS = nullptr;
  QLineEdit* EdTMS = nullptr;
  QPushButton* BtnSDTTM = nullptr;
  QPushButton* BtnTime = nullptr;
  QPushButton* BtnSetField = nullptr;
  QPushButton* BtnFind = nullptr;
  QPushButton* BtnMaxYear = nullptr;
  QLabel* StTxtIDRec = nullptr;
  QLabel* StTxtRFind = nullptr;
  QLabel* LblInfoData = nullptr;

  QWidget* PgInfo = nullptr;
  QGroupBox* GrBoxKIInfo = nullptr;
  QPushButton* BtnU = nullptr;
  QLabel* StTxtU = nullptr;
  QPushButton* BtnI1 = nullptr;
  QLabel* ImgLamp = nullptr;
  QLabel* StTxtVersion = nullptr;
  QLabel* StTxtVerLink = nullptr;
  QPlainTextEdit* MemoInfo = nullptr;

  QFrame* PnlLGetJur = nullptr;
  QLabel* StTLJurTm = nullptr;
  QLabel* StTLJurInfo = nullptr;
  QProgressBar* ProgressBJurLnk = nullptr;

  QFileDialog* SaveDialog = nullptr;
  QFileDialog* OpenDialog = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace ctlaccess
