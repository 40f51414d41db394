#pragma once
// The main window of ctlaccess: the link panel, the four tabs and the progress
// panel. It holds the program-wide state and hands every decision to the core.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <memory>

#include "ctlaccess/core/link_panel.h"
#include "ctlaccess/core/settings_file.h"
#include "ctlaccess/journal/journal_download.h"
#include "ctlaccess/journal/journal_info_window.h"
#include "link/binding.h"

namespace ctlaccess {

// What the window needs from outside: where the program lives (its settings
// and link library are found from there) and how to ask the user. Without
// `dialogs` the window's own file dialogs are used.
struct MainWindowHost {
  platform::ProgramLocation program;
  platform::MessageBoxes* boxes = nullptr;
  FileDialogs* dialogs = nullptr;
};

class TFrmMain : public QWidget {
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

  const LinkContext& linkContext() const { return link_; }
  const LinkSettings& linkSettings() const { return linkSettings_; }
  const linklib::BoundLinkLibrary& boundLibrary() const { return library_; }
  const LastJournal& lastJournal() const { return lastJournal_; }
  const QStringList& journalHistory() const { return journalHistory_; }
  const StagingFile& stagingFile() const { return staging_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FormCreate();
  void buildControlBar();
  void buildJournalTab();
  void buildFlashTab();
  void buildClockTab();
  void buildInfoTab();
  void buildProgressPanel();
  void connectLinkPanel();
  void showSettings();

  void RefreshLinkPanel();
  void SBtnAboutClick();
  void connectJournalTab();
  void ShowJournalState();
  void showJournalHistory();
  void SBtnJurLoadClick();

  MainWindowHost host_;
  bool started_ = false;
  int32_t LibraryReady = 0;
  QString settingsPath_;

  ProgramNames names_;
  linklib::BoundLinkLibrary library_;
  LinkContext link_;
  LinkSettings linkSettings_;
  QStringList journalHistory_;
  platform::QtPendingMessages pending_;
  RequestTransport transport_;
  LinkPanel panel_;

  LastJournal lastJournal_;
  JournalHistory history_;
  StagingFile staging_;
  std::unique_ptr<TransferView> progressPanel_;
  std::unique_ptr<FileDialogs> ownDialogs_;
  std::unique_ptr<Transfer> transfer_;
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
