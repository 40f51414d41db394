// The link panel of the main window: its controls, and the glue that hands
// what the user does to the link panel core and shows the look it computes.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ctlaccess/window/main_window.h"
#include "widgets/controls.h"

namespace ctlaccess {

// Creates the widgets only; connectLinkPanel uses the pointers set here, so it has to run
// afterwards. Each frame has its own layout, and the outer one places the two frames side by side.
void TFrmMain::buildControlBar() {
  ControlBar1 = widgets::named(new QWidget(this), "ControlBar1");
  auto* bar = new QHBoxLayout(ControlBar1);
  bar->setContentsMargins(0, 0, 0, 0);

  PnlCom = widgets::named(new QFrame(ControlBar1), "PnlCom", QStringLiteral("Работа с устройством связи"));
  PnlCom->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* com = new QHBoxLayout(PnlCom);
  com->setContentsMargins(4, 2, 4, 2);
  StTIDNet = widgets::named(new QLabel(QStringLiteral(" № "), PnlCom), "StTIDNet", QStringLiteral("Сетевой номер контроллера"));
  // The range in the hint is only text and limits nothing; EdIDNetEnter receives whatever is typed
  // and decides what the field shows.
  EdIDNet = widgets::lineEdit(PnlCom, "EdIDNet", QStringLiteral("33"), QStringLiteral("Сетевой номер 1 .. 250"));
  EdIDNet->setMaximumWidth(48);
  StTIDNet->setBuddy(EdIDNet);
  CBoxSize = widgets::named(new QComboBox(PnlCom), "CBoxSize", QStringLiteral("Max. размер поции для чтения с контроллера"));
  // The order matters, because CBoxSizeChange is given the index and not the number: index 0 is
  // 16, index 6 is 1000. Two leading spaces stand for each missing digit, so 16 gets four and 128
  // gets two.
  CBoxSize->addItems({QStringLiteral("    16"), QStringLiteral("    32"), QStringLiteral("    64"),
                      QStringLiteral("  128"), QStringLiteral("  256"), QStringLiteral("  512"), QStringLiteral("1000"),
                      QStringLiteral("1024")});
  // Index 7 is the last item, 1024. The box is not connected yet, so this choice does not reach
  // the core.
  CBoxSize->setCurrentIndex(7);
  EdPhone = widgets::lineEdit(PnlCom, "EdPhone", QString(), QStringLiteral("Телефрнный номер."));
  EdPhone->setMinimumWidth(120);
  StTComName = widgets::sunkenText(PnlCom, "StTComName", QString(), QStringLiteral("COM2  [5555555]"));
  widgets::named(StTComName, "StTComName", QStringLiteral("Устройство связи"));
  StTComName->setAlignment(Qt::AlignCenter);
  StTComName->setMinimumWidth(110);
  // Lets the label fill itself with the Window colour, which RefreshLinkPanel switches to show
  // whether the link is open.
  StTComName->setAutoFillBackground(true);
  SBtnComSelect = widgets::pictureButton(PnlCom, "SBtnComSelect", widgets::Glyph::SelectDevice,
                                QStringLiteral("Выбрать и открыть  устройства связи"));
  SBtnComOpenClose = widgets::named(new QToolButton(PnlCom), "SBtnComOpenClose",
                           QStringLiteral("Открыть/Закрыть устройство связи"));
  SBtnComOpenClose->setText(QStringLiteral("Открыть"));
  SBtnComOpenClose->setMinimumWidth(70);
  SBtnComState = widgets::pictureButton(PnlCom, "SBtnComState", widgets::Glyph::Statistics, QStringLiteral("Статистика сенса связи"));
  SBtnComSetup = widgets::pictureButton(PnlCom, "SBtnComSetup", widgets::Glyph::Setup, QStringLiteral("Настройка параметров связи"));
  SBtnComStop = widgets::pictureButton(PnlCom, "SBtnComStop", widgets::Glyph::Stop,
                              QStringLiteral("Завершить сеанс связи (прием/передачу)"));
  // The order of this list is the order from left to right in the frame.
  for (QWidget* w : std::initializer_list<QWidget*>{StTIDNet, EdIDNet, CBoxSize, EdPhone, StTComName, SBtnComSelect,
                                                     SBtnComOpenClose, SBtnComState, SBtnComSetup, SBtnComStop}) {
    com->addWidget(w);
  }

  PnlInfo = widgets::named(new QFrame(ControlBar1), "PnlInfo");
  PnlInfo->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* info = new QHBoxLayout(PnlInfo);
  info->setContentsMargins(4, 2, 4, 2);
  SBtnAbout = widgets::pictureButton(PnlInfo, "SBtnAbout", widgets::Glyph::About, QStringLiteral("Сведения о программе"));
  SBtnExit = widgets::pictureButton(PnlInfo, "SBtnExit", widgets::Glyph::Exit, QStringLiteral("Выход/завершение работы"));
  info->addWidget(SBtnAbout);
  info->addWidget(SBtnExit);

  bar->addWidget(PnlCom);
  bar->addWidget(PnlInfo);
  // The stretch takes the spare width, so both frames stay together at the left.
  bar->addStretch(1);
}

// The handlers look up the panel through state_ when an event arrives, so state_ has to be set
// before the first one.
void TFrmMain::connectLinkPanel() {
  connect(SBtnComSelect, &QToolButton::clicked, this, [this] { state_->panel.SBtnComSelectClick(); });
  connect(SBtnComOpenClose, &QToolButton::clicked, this, [this] { state_->panel.SBtnComOpenCloseClick(); });
  connect(SBtnComState, &QToolButton::clicked, this, [this] { state_->panel.SBtnComStateClick(); });
  connect(SBtnComSetup, &QToolButton::clicked, this, [this] { state_->panel.SBtnComSetupClick(); });
  connect(SBtnComStop, &QToolButton::clicked, this, [this] { state_->panel.SBtnComStopClick(); });
  auto netNumberEntered = [this] {
    const QString text = state_->panel.EdIDNetEnter(EdIDNet->text());
    // The comparison avoids needless cursor jumps while typing; when the core does answer with
    // another text, setText emits textChanged and the answer goes through the core once more.
    if (EdIDNet->text() != text) EdIDNet->setText(text);
  };
  connect(EdIDNet, &QLineEdit::textChanged, this, netNumberEntered);
  // Hands the text over again on Enter or on leaving the field, even if nothing changed since the
  // last textChanged.
  connect(EdIDNet, &QLineEdit::editingFinished, this, netNumberEntered);
  // This signal also fires when code changes the index, not just when the user picks an item.
  connect(CBoxSize, &QComboBox::currentIndexChanged, this, [this](int index) { state_->panel.CBoxSizeChange(index); });
  connect(EdPhone, &QLineEdit::returnPressed, this,
          [this] { EdPhone->setText(state_->panel.EdPhoneKeyPress(u'\r', EdPhone->text())); });
  EdPhone->installEventFilter(this);
}

// Handles the telephone field's focus changes and then lets the base class process the event, so
// normal editing goes on. On leaving, the typed text goes to EdPhoneExit and its answer is
// displayed.
bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EdPhone) {
    switch (event->type()) {
      case QEvent::FocusIn:
      // A press inside a field that already has the focus comes here too, so the text is fetched
      // again then.
      case QEvent::MouseButtonPress: EdPhone->setText(state_->panel.EdPhoneEnter()); break;
      case QEvent::FocusOut: EdPhone->setText(state_->panel.EdPhoneExit(EdPhone->text())); break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFrmMain::RefreshLinkPanel() {
  // The look is computed in full first, and the lines below only copy it into the widgets; a new
  // rule for a caption or an enabled state belongs in linkPanelLook.
  const LinkPanelLook look = linkPanelLook(state_->link);
  StTComName->setText(look.comName);
  QPalette palette = StTComName->palette();
  // Light and Text serve as the source of the closed colours because this method leaves them
  // alone; reading Window back would return the green set earlier.
  palette.setColor(QPalette::Window, look.openLook ? QColor(0, 128, 0) : palette.color(QPalette::Light));
  palette.setColor(QPalette::WindowText, look.openLook ? QColor(Qt::white) : palette.color(QPalette::Text));
  StTComName->setPalette(palette);
  SBtnComOpenClose->setText(look.openCloseCaption);
  SBtnComOpenClose->setEnabled(look.openCloseEnabled);
  SBtnComSelect->setEnabled(look.selectEnabled);
  // Setup shares the flag of device selection, so both are available at the same times.
  SBtnComSetup->setEnabled(look.selectEnabled);
  SBtnComStop->setEnabled(look.stopShown);
  SBtnComStop->setVisible(look.stopShown);
  EdIDNet->setEnabled(look.linkEditsEnabled);
  CBoxSize->setEnabled(look.linkEditsEnabled);
  // The journal controls depend on the same link, so they are brought up to date with it.
  ShowJournalState();
}

}  // namespace ctlaccess
