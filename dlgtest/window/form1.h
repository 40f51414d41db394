#pragma once
// The one window of dlgtest: the port and mode for the link library's dialog
// on the right, the four texts for its About box on the left.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "dlgtest/dialog_test_library.h"
#include "dlgtest/dialog_test_state.h"
#include "platform/message_box.h"
#include "platform/program_location.h"

namespace dlgtest {

// Where the program lives (its link library is found from there) and how the
// binding's error box is shown.
struct Form1Host {
  platform::ProgramLocation program;
  platform::MessageBoxes* boxes = nullptr;
};

// A main window, so that screen readers see a frame.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(const Form1Host& host, QWidget* parent = nullptr);

  // False when the link library could not be bound: its box has been shown
  // and the program ends without showing this window.
  bool started() const { return started_; }

  const DialogTestState& state() const { return state_; }
  const DialogTestLibrary& library() const { return library_; }

  void ShowDialogChoice();
  void ButtonIdClick();
  void ButtonModeClick();
  void ButtonStartClick();
  void BtnTstAboutClick();
  void Button1Click();

  QLabel* StTxtId = nullptr;
  QLabel* StTxtMode = nullptr;
  QPushButton* ButtonId = nullptr;
  QPushButton* ButtonMode = nullptr;
  QPushButton* ButtonStart = nullptr;
  QGroupBox* GrBoxTstAbout = nullptr;
  QLineEdit* EdATitle = nullptr;
  QLineEdit* EdAName = nullptr;
  QLineEdit* EdARem1 = nullptr;
  QLineEdit* EdARem2 = nullptr;
  QPushButton* BtnTstAbout = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildAboutGroup();
  void buildDialogChoice();
  void FormCreate(const Form1Host& host);
  void FormActivate();

  DialogTestState state_;
  DialogTestLibrary library_;
  bool started_ = false;
};

// The program from its window to the end of its message loop. When binding
// fails, the loop is never entered and no window is shown.
void RunProgram(const Form1Host& host);

}  // namespace dlgtest
