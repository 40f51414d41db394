#include "ctlaccess/window/main_window.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>

#include "platform/cp1251_qt.h"
#include "platform/file_dialog_filters.h"
#include "widgets/controls.h"
#include "widgets/qt_file_dialogs.h"

namespace ctlaccess {
namespace {

const QString kAuthorLine = QStringLiteral("Группа разработки ctlaccess");

}  // namespace

TFrmMain::TFrmMain(const MainWindowHost& host, QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(QStringLiteral("ctlaccess: Доступ к данным контроллера \"ZARVEN\""));
  setWindowIcon(widgets::programIcon(widgets::ProgramIcon::Access));
  resize(847, 539);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("FrmMainClient"));
  setCentralWidget(client);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(2, 2, 2, 2);
  buildControlBar();
  PgCtrl = widgets::named(new QTabWidget(client), "PgCtrl");
  buildJournalTab();
  buildFlashTab();
  buildClockTab();
  buildInfoTab();
  buildProgressPanel();
  layout->addWidget(ControlBar1);
  layout->addWidget(PgCtrl, 1);
  layout->addWidget(PnlLGetJur);
  buildFileDialogs();
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(500);

  ownDialogs_ = std::make_unique<widgets::QtFileDialogs>(SaveDialog, OpenDialog);
  state_ = std::make_unique<ProgramState>(ProgramHost{host.program, host.boxes, &pendingMessages_,
                                                      host.dialogs != nullptr ? host.dialogs : ownDialogs_.get(),
                                                      this, this});
  connectLinkPanel();
  connectJournalTab();
  connectFlashTab();
  connectInfoTab();
  connectClockTab();
  connectPowerButton();
  connect(SBtnAbout, &QToolButton::clicked, this, [this] { SBtnAboutClick(); });
  connect(SBtnExit, &QToolButton::clicked, this, [this] { FormDestroy(); });

  started_ = state_->Start();
}

TFrmMain::~TFrmMain() { FormDestroy(); }

void TFrmMain::buildFileDialogs() {
  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
  SaveDialog->setOption(QFileDialog::HideNameFilterDetails);
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog->setNameFilters(
      platform::qtNameFilters(QStringLiteral("Все файлы (*.*)|*.*|Журналы (*.dat)|*.DAT|BIN-файлы (*.bin)|*.BIN")));
  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog->setFileMode(QFileDialog::AnyFile);
  OpenDialog->setOption(QFileDialog::HideNameFilterDetails);
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog->setNameFilters(platform::qtNameFilters(QStringLiteral("Журнал (*.dat)|*.dat|Все файлы (*.*, *)|*.*;*")));
  OpenDialog->setSizeGripEnabled(true);
}

void TFrmMain::buildProgressPanel() {
  PnlLGetJur = widgets::named(new QFrame(this), "PnlLGetJur");
  PnlLGetJur->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* layout = new QHBoxLayout(PnlLGetJur);
  layout->setContentsMargins(2, 2, 2, 2);
  StTLJurTm = widgets::sunkenText(PnlLGetJur, "StTLJurTm", QString(), QStringLiteral(" 00:00:00 "));
  widgets::named(StTLJurTm, "StTLJurTm", QStringLiteral("Время получения журнала"));
  StTLJurTm->setToolTip(QString());  // the hint is not shown
  StTLJurTm->setAlignment(Qt::AlignCenter);
  StTLJurTm->setMinimumWidth(80);
  StTLJurInfo = widgets::sunkenText(PnlLGetJur, "StTLJurInfo", QStringLiteral("Ход чтения с контроллера"));
  ProgressBJurLnk = widgets::named(new QProgressBar(PnlLGetJur), "ProgressBJurLnk");
  ProgressBJurLnk->setRange(0, 1000);
  ProgressBJurLnk->setValue(0);
  ProgressBJurLnk->setAccessibleDescription(QStringLiteral("Ход чтения с контроллера"));
  layout->addWidget(StTLJurTm);
  layout->addWidget(StTLJurInfo, 1);
  layout->addWidget(ProgressBJurLnk, 1);
}

void TFrmMain::beginStart() {
  PnlLGetJur->show();
  PgCtrl->setCurrentWidget(TabSJur);
  LblInfoData->setText(QString());
}

void TFrmMain::settingsRestored() {
  EdIDNet->setText(QString::number(state_->link.NetNumber));
  CBoxSize->setCurrentIndex(state_->linkSettings.PortionSizeItem);
  EdPhone->setText(state_->linkSettings.PhoneNumber);
  showJournalHistory();
  adjustSize();
  setMinimumSize(size());
  PnlLGetJur->hide();
}

void TFrmMain::refreshLinkPanel() { RefreshLinkPanel(); }

void TFrmMain::journalHistoryChanged() { showJournalHistory(); }

void TFrmMain::closeProgram() { close(); }

void TFrmMain::setPanelVisible(bool visible) { PnlLGetJur->setVisible(visible); }
void TFrmMain::setInfoText(const QString& text) { StTLJurInfo->setText(text); }
void TFrmMain::setTimeText(const QString& text) { StTLJurTm->setText(text); }
void TFrmMain::setBarMaximum(int maximum) { ProgressBJurLnk->setMaximum(maximum); }
void TFrmMain::setBarPosition(int position) { ProgressBJurLnk->setValue(position); }
void TFrmMain::stepBar() { ProgressBJurLnk->setValue(std::min(ProgressBJurLnk->value() + 1, ProgressBJurLnk->maximum())); }

void TFrmMain::FormDestroy() {
  if (state_) state_->Shutdown();
}

void TFrmMain::closeEvent(QCloseEvent* event) {
  // Closing the window stops a running exchange as the Stop button would.
  state_->link.Busy = 0;
  event->accept();
}

void TFrmMain::SBtnAboutClick() {
  const QFileInfo program(state_->program().path);
  const QString fileName = program.fileName();
  const QString remark2 =
      fileName.isEmpty()
          ? kAuthorLine
          : QStringLiteral("%1: %2, от %3")
                .arg(kAuthorLine, fileName,
                     QLocale::system().toString(program.lastModified().date(), QLocale::ShortFormat));
  state_->library.functions.about(platform::toCp1251(QStringLiteral("ctlaccess")).constData(),
                           platform::toCp1251(QStringLiteral("Доступ к данным контроллера \"ZARVEN\"")).constData(),
                           platform::toCp1251(QStringLiteral("Версия 1.0")).constData(),
                           platform::toCp1251(remark2).constData());
}

}  // namespace ctlaccess
