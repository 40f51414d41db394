/*
 * Builds the bar of link controls and carries data both ways between it and the LinkPanel core.
 * The constructor creates the widgets and forwards About and Exit as signals; attach then connects
 * the link controls, which pass their text or index to the core and, for the text fields, show the
 * text it returns. showSettings and RefreshLinkPanel go the other way, from the state into the
 * widgets. Both use the stored state pointer, so attach has to come before them.
 */
#include "ctlaccess/window/link_panel_bar.h"

#include <QEvent>
#include <QHBoxLayout>

#include "widgets/controls.h"

namespace ctlaccess {

LinkPanelBar::LinkPanelBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ControlBar1"));
  auto* bar = new QHBoxLayout(this);
  bar->setContentsMargins(0, 0, 0, 0);

  PnlCom = widgets::named(new QFrame(this), "PnlCom", QStringLiteral("Работа с устройством связи"));
  PnlCom->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* com = new QHBoxLayout(PnlCom);
  com->setContentsMargins(4, 2, 4, 2);
  StTIDNet = widgets::named(new QLabel(QStringLiteral(" № "), PnlCom), "StTIDNet", QStringLiteral("Сетевой номер контроллера"));
  EdIDNet = widgets::lineEdit(PnlCom, "EdIDNet", QString::number(ctlaccess::kDefaultNetNumber),
                              QStringLiteral("Сетевой номер %1 .. %2").arg(wire::kMinNetNumber).arg(wire::kMaxNetNumber));
  EdIDNet->setMaximumWidth(48);
  StTIDNet->setBuddy(EdIDNet);
  CBoxSize = widgets::named(new QComboBox(PnlCom), "CBoxSize", QStringLiteral("Max. размер поции для чтения с контроллера"));
  // Items follow the order of PortionSizes, so the item index alone identifies a size: it is what
  // CBoxSizeChange receives and what PortionSizeItem holds.
  for (const uint16_t size : ctlaccess::PortionSizes) CBoxSize->addItem(ctlaccess::PortionSizeItemText(size));
  CBoxSize->setCurrentIndex(ctlaccess::kDefaultPortionSizeItem);
  EdPhone = widgets::lineEdit(PnlCom, "EdPhone", QString(), QStringLiteral("Телефрнный номер."));
  EdPhone->setMinimumWidth(120);
  StTComName = widgets::sunkenText(PnlCom, "StTComName", QString(), QStringLiteral("COM2  [5555555]"));
  widgets::named(StTComName, "StTComName", QStringLiteral("Устройство связи"));
  StTComName->setAlignment(Qt::AlignCenter);
  StTComName->setMinimumWidth(110);
  // Without this the label would not paint the Window colour that RefreshLinkPanel puts into its
  // palette.
  StTComName->setAutoFillBackground(true);
  SBtnComSelect = widgets::pictureButton(PnlCom, "SBtnComSelect", widgets::Glyph::SelectDevice,
                                         QStringLiteral("Выбрать и открыть  устройства связи"));
  SBtnComOpenClose = widgets::named(new QToolButton(PnlCom), "SBtnComOpenClose",
                                    QStringLiteral("Открыть/Закрыть устройство связи"));
  SBtnComOpenClose->setText(QStringLiteral("Открыть"));
  SBtnComOpenClose->setMinimumWidth(70);
  SBtnComState = widgets::pictureButton(PnlCom, "SBtnComState", widgets::Glyph::Statistics,
                                        QStringLiteral("Статистика сенса связи"));
  SBtnComSetup = widgets::pictureButton(PnlCom, "SBtnComSetup", widgets::Glyph::Setup,
                                        QStringLiteral("Настройка параметров связи"));
  SBtnComStop = widgets::pictureButton(PnlCom, "SBtnComStop", widgets::Glyph::Stop,
                                       QStringLiteral("Завершить сеанс связи (прием/передачу)"));
  for (QWidget* w : std::initializer_list<QWidget*>{StTIDNet, EdIDNet, CBoxSize, EdPhone, StTComName, SBtnComSelect,
                                                     SBtnComOpenClose, SBtnComState, SBtnComSetup, SBtnComStop}) {
    com->addWidget(w);
  }

  PnlInfo = widgets::named(new QFrame(this), "PnlInfo");
  PnlInfo->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* info = new QHBoxLayout(PnlInfo);
  info->setContentsMargins(4, 2, 4, 2);
  SBtnAbout = widgets::pictureButton(PnlInfo, "SBtnAbout", widgets::Glyph::About, QStringLiteral("Сведения о программе"));
  SBtnExit = widgets::pictureButton(PnlInfo, "SBtnExit", widgets::Glyph::Exit, QStringLiteral("Выход/завершение работы"));
  info->addWidget(SBtnAbout);
  info->addWidget(SBtnExit);

  bar->addWidget(PnlCom);
  bar->addWidget(PnlInfo);
  bar->addStretch(1);

  connect(SBtnAbout, &QToolButton::clicked, this, &LinkPanelBar::aboutClicked);
  connect(SBtnExit, &QToolButton::clicked, this, &LinkPanelBar::exitClicked);
}

// Call this once: a second call would connect every control again and run each handler twice. The
// lambdas keep a reference to the panel, so the state has to outlive the controls' last event.
void LinkPanelBar::attach(ProgramState& state) {
  state_ = &state;
  LinkPanel& panel = state.panel();
  connect(SBtnComSelect, &QToolButton::clicked, this, [&panel] { panel.SBtnComSelectClick(); });
  connect(SBtnComOpenClose, &QToolButton::clicked, this, [&panel] { panel.SBtnComOpenCloseClick(); });
  connect(SBtnComState, &QToolButton::clicked, this, [&panel] { panel.SBtnComStateClick(); });
  connect(SBtnComSetup, &QToolButton::clicked, this, [&panel] { panel.SBtnComSetupClick(); });
  connect(SBtnComStop, &QToolButton::clicked, this, [&panel] { panel.SBtnComStopClick(); });
  auto netNumberEntered = [this, &panel] {
    const QString text = panel.EdIDNetEnter(EdIDNet->text());
    // Rewriting only on a difference keeps the cursor where the user is typing, since setText
    // moves it to the end. A changed text emits textChanged and runs this handler again, until the
    // core returns what it was given.
    if (EdIDNet->text() != text) EdIDNet->setText(text);
  };
  connect(EdIDNet, &QLineEdit::textChanged, this, netNumberEntered);
  connect(EdIDNet, &QLineEdit::editingFinished, this, netNumberEntered);
  connect(CBoxSize, &QComboBox::currentIndexChanged, this, [&panel](int index) { panel.CBoxSizeChange(index); });
  // Enter is handed to the core as a carriage return key press, and its answer replaces the text.
  connect(EdPhone, &QLineEdit::returnPressed, this,
          [this, &panel] { EdPhone->setText(panel.EdPhoneKeyPress(u'\r', EdPhone->text())); });
  // QLineEdit has no signal for gaining focus, so the telephone field is watched through events.
  EdPhone->installEventFilter(this);
}

// Values that differ from what the fields show set off the signals connected in attach, so the
// network number and portion size also pass back through the core. The telephone text does not, as
// its textChanged is not connected.
void LinkPanelBar::showSettings() {
  EdIDNet->setText(QString::number(state_->link.NetNumber));
  CBoxSize->setCurrentIndex(state_->linkSettings.PortionSizeItem);
  EdPhone->setText(state_->linkSettings.PhoneNumber);
}

// Exchanges the telephone text as the field is entered and left: EdPhoneEnter supplies the text to
// edit, EdPhoneExit takes the typed text and returns the one to display. The event is passed on to
// the base class, so the line edit still does its own focus and mouse handling.
bool LinkPanelBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EdPhone && state_ != nullptr) {
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::MouseButtonPress: EdPhone->setText(state_->panel().EdPhoneEnter()); break;
      case QEvent::FocusOut: EdPhone->setText(state_->panel().EdPhoneExit(EdPhone->text())); break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void LinkPanelBar::RefreshLinkPanel() {
  const LinkPanelLook look = linkPanelLook(state_->link);
  StTComName->setText(look.comName);
  QPalette palette = StTComName->palette();
  // The closed look is taken from the Light and Text roles, which are not overwritten here, so the
  // normal colours return after the green and white of an open link.
  palette.setColor(QPalette::Window, look.openLook ? QColor(0, 128, 0) : palette.color(QPalette::Light));
  palette.setColor(QPalette::WindowText, look.openLook ? QColor(Qt::white) : palette.color(QPalette::Text));
  StTComName->setPalette(palette);
  SBtnComOpenClose->setText(look.openCloseCaption);
  SBtnComOpenClose->setEnabled(look.openCloseEnabled);
  SBtnComSelect->setEnabled(look.selectEnabled);
  SBtnComSetup->setEnabled(look.selectEnabled);
  SBtnComStop->setEnabled(look.stopShown);
  SBtnComStop->setVisible(look.stopShown);
  EdIDNet->setEnabled(look.linkEditsEnabled);
  CBoxSize->setEnabled(look.linkEditsEnabled);
}

}  // namespace ctlaccess
