#pragma once
// The main window of ctlaccess: the link panel, the four tabs and the progress
// panel, each a class that owns its controls. The window builds the program's
// state with itself as view and asks it to shut down once, when it closes.
#include <QFileDialog>
#include <QMainWindow>
#include <QTabWidget>
#include <memory>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/window/journal_info_window.h"

namespace ctlaccess {

class ClockTab;
class FlashTab;
class InfoTab;
class JournalTab;
class LinkPanelBar;
class ProgressPanel;

// What the window needs from outside: where the program lives (its settings
// and link library are found from there) and how to ask the user. Without
// `dialogs` the window's own file dialogs are used.
struct MainWindowHost {
  platform::ProgramLocation program;
  platform::MessageBoxes* boxes = nullptr;
  platform::FileDialogs* dialogs = nullptr;
};

// A main window, so that screen readers see a frame, not a panel.
class TFrmMain : public QMainWindow, private ProgramView {
  Q_OBJECT

 public:
  explicit TFrmMain(const MainWindowHost& host, QWidget* parent = nullptr);
  ~TFrmMain() override;

  // False when the start sequence ended the program (the link library could
  // not be bound); the window is then never shown.
  bool started() const { return started_; }

  // The hidden journal header window, created after this one.
  void setJournalInfoWindow(TFrmJHInfo* window);

  const ProgramState& state() const { return *state_; }

 protected:
  // The shutdown sequence runs here, once. While an exchange runs, closing
  // stops it as Stop would and hides the window; the sequence runs, and the
  // program ends, once the exchange has unwound.
  void closeEvent(QCloseEvent* event) override;

 private:
  // ProgramView
  void beginStart() override;
  void settingsRestored() override;
  void fillDateTimeFields() override;
  void refreshLinkPanel() override;
  void journalHistoryChanged() override;
  void exchangeEnded() override;

  void buildFileDialogs();
  void FormDestroy();
  void SBtnAboutClick();

  bool started_ = false;
  platform::QtPendingMessages pendingMessages_;
  std::unique_ptr<platform::FileDialogs> ownDialogs_;
  LinkPanelBar* ControlBar1 = nullptr;
  QTabWidget* PgCtrl = nullptr;
  JournalTab* TabSJur = nullptr;
  FlashTab* TabSGet = nullptr;
  ClockTab* TabSDTTM = nullptr;
  InfoTab* PgInfo = nullptr;
  ProgressPanel* PnlLGetJur = nullptr;
  QFileDialog* SaveDialog = nullptr;
  QFileDialog* OpenDialog = nullptr;
  std::unique_ptr<ProgramState> state_;
};

}  // namespace ctlaccess
