/*
 * Assembles the main window from the control bar, the tabs and the progress panel, and stands
 * between them and ProgramState. The constructor builds the widgets, creates the state, attaches
 * the bar and tabs to it and only then starts it. Notifications such as settingsRestored or
 * refreshLinkPanel are passed on to the widgets concerned. Closing shuts down at once when idle;
 * during an exchange it hides the window and leaves the quit to exchangeEnded.
 */
#include "ctlaccess/window/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include "ctlaccess/window/clock_tab.h"
#include "ctlaccess/window/flash_tab.h"
#include "ctlaccess/window/info_tab.h"
#include "ctlaccess/window/journal_tab.h"
#include "ctlaccess/window/link_panel_bar.h"
#include "ctlaccess/window/progress_panel.h"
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
  ControlBar1 = new LinkPanelBar(client);
  PgCtrl = widgets::named(new QTabWidget(client), "PgCtrl");
  TabSJur = new JournalTab(PgCtrl);
  TabSGet = new FlashTab(PgCtrl);
  TabSDTTM = new ClockTab(PgCtrl);
  PgInfo = new InfoTab(PgCtrl);
  PgCtrl->addTab(TabSJur, QStringLiteral("Работа с журналом"));
  PgCtrl->addTab(TabSGet, QStringLiteral("Выгрузка ПО"));
  PgCtrl->addTab(TabSDTTM, QStringLiteral("Дата и Время"));
  PgCtrl->addTab(PgInfo, QStringLiteral("Информация"));
  PnlLGetJur = new ProgressPanel(client);
  layout->addWidget(ControlBar1);
  layout->addWidget(PgCtrl, 1);
  layout->addWidget(PnlLGetJur);
  buildFileDialogs();

  ownDialogs_ = std::make_unique<widgets::QtFileDialogs>(SaveDialog, OpenDialog);
  // Made after the widgets because it is given the progress panel, the dialogs and this window.
  // Dialogs supplied by the host take precedence over the window's own.
  state_ = std::make_unique<ProgramState>(ProgramHost{host.program, host.boxes, &pendingMessages_,
                                                      host.dialogs != nullptr ? host.dialogs : ownDialogs_.get(),
                                                      PnlLGetJur, this});
  ControlBar1->attach(*state_);
  TabSJur->attach(*state_);
  TabSGet->attach(*state_);
  TabSDTTM->attach(*state_);
  PgInfo->attach(*state_);
  connect(ControlBar1, &LinkPanelBar::aboutClicked, this, [this] { SBtnAboutClick(); });
  // Exit goes through close, so closeEvent treats it like any other way of closing the window,
  // running exchange included.
  connect(ControlBar1, &LinkPanelBar::exitClicked, this, &QWidget::close);

  // Start comes after every attach, as the refresh methods of the bar and the journal tab need the
  // state pointer stored there. When the result is false, main returns without showing the window.
  started_ = state_->Start();
}

// The controls go before the state they talk to: a control losing its focus
// as it goes still reaches the link panel.
TFrmMain::~TFrmMain() { delete takeCentralWidget(); }

void TFrmMain::setJournalInfoWindow(TFrmJHInfo* window) { TabSJur->setJournalInfoWindow(window); }

void TFrmMain::buildFileDialogs() {
  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  // Turns off the dialog's own question about replacing a file, so an existing name is returned
  // without a prompt.
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
  SaveDialog->setOption(QFileDialog::HideNameFilterDetails);
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  // The text holds pairs of label and pattern separated by bars, here three filters.
  SaveDialog->setNameFilters(
      platform::qtNameFilters(QStringLiteral("Все файлы (*.*)|*.*|Журналы (*.dat)|*.DAT|BIN-файлы (*.bin)|*.BIN")));
  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile also accepts a name that does not exist, so a chosen path need not lead to a file.
  OpenDialog->setFileMode(QFileDialog::AnyFile);
  OpenDialog->setOption(QFileDialog::HideNameFilterDetails);
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog->setNameFilters(platform::qtNameFilters(QStringLiteral("Журнал (*.dat)|*.dat|Все файлы (*.*, *)|*.*;*")));
  OpenDialog->setSizeGripEnabled(true);
}

void TFrmMain::beginStart() {
  PnlLGetJur->show();
  PgCtrl->setCurrentWidget(TabSJur);
  TabSDTTM->setSearchInfoText(QString());
}

void TFrmMain::settingsRestored() {
  ControlBar1->showSettings();
  TabSJur->showJournalHistory();
  // beginStart has shown the progress panel, so the size measured here includes its row and
  // becomes the minimum. The panel is hidden only afterwards; hiding it earlier would leave its
  // height out.
  adjustSize();
  setMinimumSize(size());
  PnlLGetJur->hide();
}

void TFrmMain::fillDateTimeFields() { TabSDTTM->fillDateTimeFields(); }

// The bar and the journal tab both draw their look from the link, so one notification has to
// refresh both.
void TFrmMain::refreshLinkPanel() {
  ControlBar1->RefreshLinkPanel();
  TabSJur->ShowJournalState();
}

void TFrmMain::journalHistoryChanged() { TabSJur->showJournalHistory(); }

// Completes the close that closeEvent put off. The zero timer waits for the event loop, and
// passing this as its context drops the call if the window is destroyed first.
void TFrmMain::exchangeEnded() {
  // Once the handler that ran the exchange has returned: the shutdown asked
  // for meanwhile, and the program's end.
  QTimer::singleShot(0, this, [this] {
    FormDestroy();
    QCoreApplication::quit();
  });
}

void TFrmMain::FormDestroy() { state_->Shutdown(); }

void TFrmMain::closeEvent(QCloseEvent* event) {
  if (!state_->exchangeRunning()) {
    FormDestroy();
    event->accept();
    return;
  }
  // Stopped as Stop would; the window goes at once, the program once the
  // exchange has unwound.
  state_->Shutdown();
  // The ignored event leaves the window open as far as Qt is concerned, so it has to be hidden
  // explicitly.
  hide();
  event->ignore();
}

void TFrmMain::SBtnAboutClick() {
  const QFileInfo program(state_->program().path);
  const QString fileName = program.fileName();
  // With a file name the remark reads as author line, file name and the file's modification date
  // in the system's short format; without one it is the author line alone.
  const QString remark2 =
      fileName.isEmpty()
          ? kAuthorLine
          : QStringLiteral("%1: %2, от %3")
                .arg(kAuthorLine, fileName,
                     QLocale::system().toString(program.lastModified().date(), QLocale::ShortFormat));
  // The library takes byte strings in code page 1251. The converted temporaries live until the end
  // of this statement, so the pointers hold for the duration of the call and no longer.
  state_->library().functions.about(platform::toCp1251(QStringLiteral("ctlaccess")).constData(),
                                  platform::toCp1251(QStringLiteral("Доступ к данным контроллера \"ZARVEN\"")).constData(),
                                  platform::toCp1251(QStringLiteral("Версия 1.0")).constData(),
                                  platform::toCp1251(remark2).constData());
}

}  // namespace ctlaccess
