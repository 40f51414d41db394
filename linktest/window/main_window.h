#pragma once
// linktest's window: the link panel on top (port, open/close, statistics,
// settings, network number, byte count, status line) and the page of the read
// test. It binds the link library when created; the program behind it is the
// core's LinkTest, and this window only hands in clicks and texts and shows
// what the core says.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "link/binding.h"
#include "linktest/core/link_test.h"
#include "linktest/window/variable_grid_view.h"
#include "platform/program_location.h"

namespace linktest {

// Where the program lives (its link library is found from there) and how it
// shows its boxes.
struct MainWindowHost {
  platform::ProgramLocation program;
  platform::MessageBoxes* boxes = nullptr;
};

// A main window, so that screen readers see a frame.
class TFrmMain : public QMainWindow, private LinkTestView {
  Q_OBJECT

 public:
  explicit TFrmMain(const MainWindowHost& host, QWidget* parent = nullptr);
  ~TFrmMain() override;

  // False when the link library could not be bound: its box has been shown,
  // the window is never shown and the program ends.
  bool started() const { return test_ != nullptr; }
  const linklib::BoundLinkLibrary& library() const { return library_; }
  // The program; null unless started.
  LinkTest* test() { return test_.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using TakeEdit = QString (LinkTest::*)(const QString&);

  // LinkTestView
  void showLinkPanel(const LinkPanelLook& look) override;
  void showLinkStatus(const QString& text) override;
  void setReadEnabled(bool enabled) override;

  void buildLinkPanel();
  void buildReadPage();
  void FormCreate(const MainWindowHost& host);
  bool InitTestLink(const MainWindowHost& host);
  void connectHandlers();
  // The edit shows the value its text gave, or the value kept.
  void takeEdit(QLineEdit* edit, TakeEdit take);

  void EdIDNetChange() { takeEdit(EdIDNet, &LinkTest::TakeNetNumber); }
  void EdIDNetKeyPress() { takeEdit(EdIDNet, &LinkTest::TakeNetNumber); }
  void EdNumBytesChange() { takeEdit(EdNumBytes, &LinkTest::TakeByteCount); }
  void EdNumBytesKeyPress() { takeEdit(EdNumBytes, &LinkTest::TakeByteCount); }
  void EdNVarChange() { takeEdit(EdNVar, &LinkTest::TakeStartVariable); }
  void EdNVarKeyPress() { takeEdit(EdNVar, &LinkTest::TakeStartVariable); }

  linklib::BoundLinkLibrary library_;
  std::unique_ptr<LinkTest> test_;

 public:
  // Controls, named as the window's design names them.
  QFrame* PnlSetCom = nullptr;
  QLabel* StTxtComName = nullptr;
  QToolButton* BtBtnSelCom = nullptr;
  QToolButton* SBtnComOpenClose = nullptr;
  QToolButton* SBtnComStat = nullptr;
  QToolButton* SBtnComSet = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* EdIDNet = nullptr;
  QLineEdit* EdNumBytes = nullptr;
  QLabel* StTxtStae = nullptr;

  QWidget* PnlWork = nullptr;
  QTabWidget* PgCtrlTst = nullptr;
  QWidget* PgTst1 = nullptr;
  QLabel* LblNVar = nullptr;
  QLineEdit* EdNVar = nullptr;
  QToolButton* SBtnRead = nullptr;
  VariableGridView* StrGridRes = nullptr;
};

}  // namespace linktest
