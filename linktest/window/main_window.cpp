/*
 * Builds the window's controls in code, then binds the link library and creates the LinkTest that
 * does the work. Clicks go straight to LinkTest, edited texts go through takeEdit, and LinkTest
 * answers through the view methods at the end. Controls must exist before FormCreate runs, because
 * the first panel update already writes to them. When binding fails, test_ stays null and no
 * handler is connected, so nothing here reaches for it.
 */
#include "linktest/window/main_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "linktest/core/test_link_binding.h"
#include "widgets/controls.h"
#include "widgets/glyphs.h"

namespace linktest {
namespace {

// A speed button with a caption: the caption also describes it.
QToolButton* captionButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = widgets::named(new QToolButton(parent), name);
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAccessibleDescription(caption);
  return button;
}

QLabel* statusText(QWidget* parent, const char* name, const QString& description, const QString& text = {}) {
  QLabel* label = widgets::sunkenText(parent, name, description, text);
  // The library's texts are shown as they are, never as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TFrmMain::TFrmMain(const MainWindowHost& host, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(QStringLiteral("FrmMain"));
  setWindowIcon(widgets::programIcon(widgets::ProgramIcon::LinkTest));
  setGeometry(270, 120, 600, 440);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("FrmMainClient"));
  setCentralWidget(client);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(2, 2, 2, 2);
  buildLinkPanel();
  buildReadPage();
  // Both panels were created as children of the window; adding them to this layout makes them
  // children of client. The stretch of 1 gives PnlWork the height that PnlSetCom leaves.
  layout->addWidget(PnlSetCom);
  layout->addWidget(PnlWork, 1);

  FormCreate(host);
}

// test_ is destroyed once this body ends, but the child widgets live on until the base class
// destructor deletes them. Detaching the model here keeps the view from holding a grid that is
// already gone.
TFrmMain::~TFrmMain() {
  // The grid's model goes with the program, before the window's controls.
  StrGridRes->setModel(nullptr);
}

void TFrmMain::buildLinkPanel() {
  PnlSetCom = widgets::named(new QFrame(this), "PnlSetCom");
  PnlSetCom->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* panel = new QVBoxLayout(PnlSetCom);
  panel->setContentsMargins(4, 4, 4, 4);
  panel->setSpacing(4);

  StTxtComName = statusText(PnlSetCom, "StTxtComName", QStringLiteral("Порт связи"), QStringLiteral(" WWWW"));
  // A label does not paint its palette's Window colour by itself; showLinkPanel relies on this to
  // show open and closed by background.
  StTxtComName->setAutoFillBackground(true);
  // Measured from a sample name with its padding, plus 8 pixels. The fixed width keeps the buttons
  // beside it in place when the port name changes.
  StTxtComName->setFixedWidth(StTxtComName->fontMetrics().horizontalAdvance(QStringLiteral(" COM16  ")) + 8);
  BtBtnSelCom =
      widgets::pictureButton(PnlSetCom, "BtBtnSelCom", widgets::Glyph::SelectDevice, QStringLiteral("Выбрать порт"));
  BtBtnSelCom->setIconSize(QSize(16, 16));
  SBtnComOpenClose = captionButton(PnlSetCom, "SBtnComOpenClose", QStringLiteral("Открыть"));
  // Wide enough for either caption, so the row does not move when it changes.
  SBtnComOpenClose->setMinimumWidth(SBtnComOpenClose->fontMetrics().horizontalAdvance(QStringLiteral("Закрыть")) + 16);
  SBtnComStat = captionButton(PnlSetCom, "SBtnComStat", QStringLiteral("Статистика"));
  SBtnComSet = captionButton(PnlSetCom, "SBtnComSet", QStringLiteral("Настройка"));
  auto* linkRow = new QHBoxLayout;
  // The list type is spelled out because the controls have different pointer types, from which no
  // common element type could be deduced.
  for (QWidget* control :
       std::initializer_list<QWidget*>{StTxtComName, BtBtnSelCom, SBtnComOpenClose, SBtnComStat, SBtnComSet}) {
    linkRow->addWidget(control);
  }
  linkRow->addStretch(1);

  Label1 = widgets::named(new QLabel(QStringLiteral("ID"), PnlSetCom), "Label1");
  EdIDNet = widgets::lineEdit(PnlSetCom, "EdIDNet", QStringLiteral("33"), QStringLiteral("Сетевой номер контроллера"));
  EdNumBytes =
      widgets::lineEdit(PnlSetCom, "EdNumBytes", QStringLiteral("16"), QStringLiteral("Число байт для чтения/записи"));
  Label1->setBuddy(EdIDNet);
  Label1->setAccessibleDescription(EdIDNet->toolTip());
  for (QLineEdit* edit : {EdIDNet, EdNumBytes}) {
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
  }
  auto* numberRow = new QHBoxLayout;
  numberRow->addWidget(Label1);
  numberRow->addWidget(EdIDNet);
  numberRow->addWidget(EdNumBytes);
  numberRow->addStretch(1);

  StTxtStae = statusText(PnlSetCom, "StTxtStae", QStringLiteral("Состояние связи"));
  // A long text is cut at the panel's edge instead of widening the window.
  StTxtStae->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  StTxtStae->setMinimumHeight(StTxtStae->fontMetrics().height() + 6);

  panel->addLayout(linkRow);
  panel->addLayout(numberRow);
  panel->addWidget(StTxtStae);
}

void TFrmMain::buildReadPage() {
  PnlWork = widgets::named(new QWidget(this), "PnlWork");
  auto* work = new QVBoxLayout(PnlWork);
  work->setContentsMargins(0, 0, 0, 0);
  PgCtrlTst = widgets::named(new QTabWidget(PnlWork), "PgCtrlTst");
  PgTst1 = widgets::named(new QWidget(PgCtrlTst), "PgTst1");
  PgCtrlTst->addTab(PgTst1, QStringLiteral("Тест чтения"));
  work->addWidget(PgCtrlTst);

  auto* page = new QVBoxLayout(PgTst1);
  page->setContentsMargins(4, 4, 4, 4);
  LblNVar = widgets::named(new QLabel(QStringLiteral("№"), PgTst1), "LblNVar");
  EdNVar =
      widgets::lineEdit(PgTst1, "EdNVar", QStringLiteral("0"), QStringLiteral("N стартовой переменной  (0..65535)"));
  EdNVar->setFixedWidth(EdNVar->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
  LblNVar->setBuddy(EdNVar);
  LblNVar->setAccessibleDescription(EdNVar->toolTip());
  SBtnRead = captionButton(PgTst1, "SBtnRead", QStringLiteral("ЧТЕНИЕ"));
  auto* readRow = new QHBoxLayout;
  readRow->addWidget(LblNVar);
  readRow->addWidget(EdNVar);
  readRow->addWidget(SBtnRead);
  readRow->addStretch(1);
  StrGridRes = new VariableGridView(PgTst1);
  page->addLayout(readRow);
  page->addWidget(StrGridRes, 1);
}

// Without a LinkTest there is no grid to show, so after a failed binding the view simply stays
// without a model.
void TFrmMain::FormCreate(const MainWindowHost& host) {
  if (!InitTestLink(host)) return;
  StrGridRes->setGrid(&test_->grid());
}

// Returns false with test_ still null when binding fails, which is what started() reports.
// host.boxes must not be null, since it is dereferenced for LinkTest. library_ is declared before
// test_ and therefore outlives it.
bool TFrmMain::InitTestLink(const MainWindowHost& host) {
  if (BindTestLinkLibrary(library_, linklib::BindingHost{host.program, host.boxes}) != 0) return false;
  // LinkTestView is a private base, so the conversion is allowed only inside this class. Passing
  // *this to make_unique would attempt it in library code, where it does not compile.
  LinkTestView& view = *this;
  test_ = std::make_unique<LinkTest>(library_.functions, *host.boxes, view);
  // Connected only now that test_ exists, and before the texts are set: a setText that changes an
  // edit emits textChanged, so the starting numbers pass through LinkTest as typed ones do.
  connectHandlers();
  EdNumBytes->setText(QString::number(test_->state().byteCount));
  EdIDNet->setText(QString::number(test_->state().netNumber));
  test_->UpdateLinkPanel();
  return true;
}

void TFrmMain::connectHandlers() {
  connect(BtBtnSelCom, &QToolButton::clicked, this, [this] { test_->BtBtnSelComClick(); });
  connect(SBtnComOpenClose, &QToolButton::clicked, this, [this] { test_->SBtnComOpenCloseClick(); });
  connect(SBtnComStat, &QToolButton::clicked, this, [this] { test_->SBtnComStatClick(); });
  connect(SBtnComSet, &QToolButton::clicked, this, [this] { test_->SBtnComSetClick(); });
  connect(SBtnRead, &QToolButton::clicked, this, [this] { test_->SBtnReadClick(); });
  connect(EdIDNet, &QLineEdit::textChanged, this, &TFrmMain::EdIDNetChange);
  connect(EdNumBytes, &QLineEdit::textChanged, this, &TFrmMain::EdNumBytesChange);
  connect(EdNVar, &QLineEdit::textChanged, this, &TFrmMain::EdNVarChange);
  for (QLineEdit* edit : {EdIDNet, EdNumBytes, EdNVar}) edit->installEventFilter(this);
}

// The key is never swallowed, since the event goes on to the base class. Typing 5 after 12 first
// hands 12 to LinkTest; the edit then becomes 125, and textChanged hands over 125.
bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
  // A key first meets the edit's text as it stands; the change the key makes
  // is taken by the change handler.
  if (event->type() == QEvent::KeyPress) {
    if (watched == EdIDNet) EdIDNetKeyPress();
    if (watched == EdNumBytes) EdNumBytesKeyPress();
    if (watched == EdNVar) EdNVarKeyPress();
  }
  return QMainWindow::eventFilter(watched, event);
}

// LinkTest returns the text the edit should show. setText emits textChanged and so re-enters this
// method; the nesting ends once the returned text equals the shown one. If 33 is returned for
// another text, the nested call gets 33 and, when that comes back unchanged, stops. Skipping equal
// texts also spares the user's cursor, which setText moves to the end.
void TFrmMain::takeEdit(QLineEdit* edit, TakeEdit take) {
  const QString shown = (test_.get()->*take)(edit->text());
  if (edit->text() != shown) edit->setText(shown);
}

void TFrmMain::showLinkPanel(const LinkPanelLook& look) {
  StTxtComName->setText(look.comName);
  QPalette namePalette = StTxtComName->palette();
  // The colour is taken from the window's own palette, not the label's, so repeated switching
  // between open and closed does not build on an earlier change.
  namePalette.setColor(QPalette::Window, palette().color(look.open ? QPalette::Base : QPalette::Button));
  StTxtComName->setPalette(namePalette);
  SBtnComOpenClose->setText(look.openCloseCaption);
  // Kept in step with the caption; otherwise a screen reader would go on describing the previous
  // action.
  SBtnComOpenClose->setAccessibleDescription(look.openCloseCaption);
  // Settings are available only while the link is closed. Reading has its own flag, which
  // setReadEnabled can also change without a full panel update.
  SBtnComSet->setEnabled(!look.open);
  SBtnRead->setEnabled(look.readEnabled);
}

void TFrmMain::showLinkStatus(const QString& text) { StTxtStae->setText(text); }

void TFrmMain::setReadEnabled(bool enabled) { SBtnRead->setEnabled(enabled); }

}  // namespace linktest
