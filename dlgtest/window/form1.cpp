/*
 * Builds the window that tries out the link library's dialogs and runs it as a program. The
 * constructor creates the controls, lays them out, connects the buttons and last of all binds the
 * library; started() then tells whether the window may be used. The port and mode live in state_:
 * the two choice buttons step it and rewrite the static texts from it, and the start button hands
 * it to the library. The About button passes the current texts of the four edits instead.
 */
#include "dlgtest/window/form1.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/controls.h"
#include "widgets/glyphs.h"

namespace dlgtest {
namespace {

// The static texts keep their size whatever number they show.
constexpr QSize kChoiceTextSize(72, 28);

// Adds one labelled row to the form and returns its edit. The label doubles as the accessible
// name, and the buddy link connects the visible caption to the edit. Both widgets belong to
// parent, so the caller must not delete them.
QLineEdit* aboutEdit(QWidget* parent, QFormLayout* form, const char* name, const char* labelName,
                     const QString& label, const QString& text, const QString& description) {
  auto* edit = widgets::named(new QLineEdit(text, parent), name);
  edit->setAccessibleName(label);
  edit->setAccessibleDescription(description);
  auto* caption = widgets::named(new QLabel(label, parent), labelName);
  caption->setBuddy(edit);
  form->addRow(caption, edit);
  return edit;
}

}  // namespace

// The order matters: the groups are built before the layout that places them, since the layout
// uses the member pointers they set. Binding comes last, so a failure is reported when the window
// is complete but not yet visible.
TForm1::TForm1(const Form1Host& host, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("[DLGTEST 0.01] Выов диалогов zrvCLNK.dll (для отладки)"));
  setWindowIcon(widgets::programIcon(widgets::ProgramIcon::DialogTest));
  resize(639, 238);
  move(327, 128);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Form1Client"));
  setCentralWidget(client);
  buildAboutGroup();
  buildDialogChoice();
  auto* layout = new QHBoxLayout(client);
  layout->addWidget(GrBoxTstAbout, 1);
  auto* right = new QVBoxLayout;
  auto* choice = new QGridLayout;
  // Centred in its column, because the text has a fixed size while the button below it may be
  // wider.
  choice->addWidget(StTxtId, 0, 0, Qt::AlignHCenter);
  choice->addWidget(StTxtMode, 0, 1, Qt::AlignHCenter);
  choice->addWidget(ButtonId, 1, 0);
  choice->addWidget(ButtonMode, 1, 1);
  // Takes one row and both columns, so it lies under the two choice buttons.
  choice->addWidget(ButtonStart, 2, 0, 1, 2);
  right->addLayout(choice);
  right->addWidget(GroupBox1);
  // Takes up the spare height, so the choice and the group stay at the top.
  right->addStretch(1);
  layout->addLayout(right, 1);

  connect(ButtonId, &QPushButton::clicked, this, [this] { ButtonIdClick(); });
  connect(ButtonMode, &QPushButton::clicked, this, [this] { ButtonModeClick(); });
  connect(ButtonStart, &QPushButton::clicked, this, [this] { ButtonStartClick(); });
  connect(BtnTstAbout, &QPushButton::clicked, this, [this] { BtnTstAboutClick(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  FormCreate(host);
}

// Sets the four edits that BtnTstAboutClick reads; the texts given here are what it sends until
// the user changes them.
void TForm1::buildAboutGroup() {
  GrBoxTstAbout = widgets::named(new QGroupBox(QStringLiteral("О программе"), this), "GrBoxTstAbout");
  auto* group = new QVBoxLayout(GrBoxTstAbout);
  auto* form = new QFormLayout;
  EdATitle = aboutEdit(GrBoxTstAbout, form, "EdATitle", "LblATitle", QStringLiteral("Title"),
                       QStringLiteral("Привет"), QStringLiteral("Заголовок окна «О программе» библиотеки связи"));
  EdAName = aboutEdit(GrBoxTstAbout, form, "EdAName", "LblAName", QStringLiteral("Name"),
                      QStringLiteral("Участникам"), QStringLiteral("Название в окне «О программе»"));
  EdARem1 = aboutEdit(GrBoxTstAbout, form, "EdARem1", "LblARem1", QStringLiteral("Rem1"),
                      QStringLiteral("Автопробега!"), QStringLiteral("Первое примечание в окне «О программе»"));
  EdARem2 = aboutEdit(GrBoxTstAbout, form, "EdARem2", "LblARem2", QStringLiteral("Rem2"),
                      QStringLiteral("И-ГО-ГО!"), QStringLiteral("Второе примечание в окне «О программе»"));
  group->addLayout(form);
  // Pushes the button to the foot of the group when the window is higher than the rows need.
  group->addStretch(1);
  BtnTstAbout = widgets::pushButton(GrBoxTstAbout, "BtnTstAbout", QStringLiteral("Тест функции \"О программе\""));
  BtnTstAbout->setAccessibleDescription(
      QStringLiteral("Показать окно «О программе» библиотеки связи с этими четырьмя текстами"));
  group->addWidget(BtnTstAbout);
}

// Leaves both static texts empty; ShowDialogChoice fills them when the window is shown. Until then
// their descriptions are all a screen reader has.
void TForm1::buildDialogChoice() {
  StTxtId = widgets::sunkenText(this, "StTxtId", QStringLiteral("Номер порта COM, с которым вызывается диалог"));
  StTxtMode = widgets::sunkenText(this, "StTxtMode", QStringLiteral("Режим диалога библиотеки связи"));
  for (QLabel* text : {StTxtId, StTxtMode}) {
    text->setAlignment(Qt::AlignCenter);
    text->setFixedSize(kChoiceTextSize);
  }
  ButtonId = widgets::pushButton(this, "ButtonId", QStringLiteral("COM"));
  ButtonId->setAccessibleDescription(QStringLiteral("Следующий порт: COM1 .. COM4 по кругу"));
  ButtonMode = widgets::pushButton(this, "ButtonMode", QStringLiteral("Режим"));
  ButtonMode->setAccessibleDescription(QStringLiteral("Следующий режим диалога: 0 .. 3 по кругу"));
  ButtonStart = widgets::pushButton(this, "ButtonStart", QStringLiteral("Вызов диалога"));
  ButtonStart->setAccessibleDescription(QStringLiteral("Вызвать диалог библиотеки связи с этими портом и режимом"));

  GroupBox1 = widgets::named(new QGroupBox(QStringLiteral("Разная чушь"), this), "GroupBox1");
  auto* group = new QHBoxLayout(GroupBox1);
  Button1 = widgets::pushButton(GroupBox1, "Button1", QStringLiteral("Запись в файл"));
  Button1->setAccessibleDescription(QStringLiteral("Ничего не делает: файл не записывается"));
  group->addWidget(Button1);
  group->addStretch(1);
}

// A result of 0 means that the library and its functions were bound. On anything else a message
// box has been shown through host.boxes, and the window must not be run.
void TForm1::FormCreate(const Form1Host& host) {
  started_ = BindDialogTestLibrary(library_, host.program, host.boxes) == 0;
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The event arrives on losing activation as well as on gaining it; isActiveWindow lets only the
  // gain through.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Not every desktop makes a window active when it is shown (an X server
  // without a window manager, focus-stealing rules); the choice is on show
  // from the start all the same.
  ShowDialogChoice();
}

void TForm1::FormActivate() { ShowDialogChoice(); }

// The only place that writes the two texts. Each handler that changes state_ has to call it, or
// the window would show an old choice until it is next activated.
void TForm1::ShowDialogChoice() {
  StTxtId->setText(PortText(state_));
  StTxtMode->setText(ModeText(state_));
}

void TForm1::ButtonIdClick() {
  state_.NextPort();
  ShowDialogChoice();
}

void TForm1::ButtonModeClick() {
  state_.NextMode();
  ShowDialogChoice();
}

// The library gets the mode and the zero-based port, not the number shown: COM2 with mode 2 is
// passed as 2 and 1.
void TForm1::ButtonStartClick() { CallDialog(library_, state_); }

// The order is title, name, first remark, second remark. An emptied edit is passed as an empty
// text, and characters that Windows-1251 lacks arrive as question marks.
void TForm1::BtnTstAboutClick() {
  CallAbout(library_, {EdATitle->text(), EdAName->text(), EdARem1->text(), EdARem2->text()});
}

// The button stays as designed; writing a file was never given to it.
void TForm1::Button1Click() {}

// Needs an existing QApplication, and returns when the event loop ends, by default after the last
// window is closed. The window is a local, so it is destroyed before the caller goes on.
void RunProgram(const Form1Host& host) {
  TForm1 window(host);
  // The binding has already told the user what failed. Entering the event loop without a visible
  // window would leave the program running with nothing to close.
  if (!window.started()) return;
  window.show();
  QApplication::exec();
}

}  // namespace dlgtest
