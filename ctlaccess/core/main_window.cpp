/*
 * Builds the main window in code, joins its controls to the core objects and carries the program
 * from loading the settings to saving them. The widgets hold no state of their own that counts:
 * what the user does goes to panel_, which changes link_ and linkSettings_ and calls back
 * RefreshLinkPanel to show the result. The constructor creates the widgets, then connects them,
 * and runs FormCreate last, which loads the settings and binds the link library. FormDestroy is
 * the counterpart: it closes the port, saves the settings and removes the temporary file.
 */
#include "ctlaccess/core/main_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QThread>
#include <QVBoxLayout>

#include "ctlaccess/core/pictures.h"
#include "platform/cp1251_qt.h"
#include "platform/file_dialog_filters.h"

namespace ctlaccess {
namespace {

const QString kAuthorLine = QStringLiteral("Группа разработки ctlaccess");

// Names the control for screen readers and outside tests: its design name,
// its hint as tool tip and accessible description.
template <typename Widget>
Widget* named(Widget* widget, const char* name, const QString& hint = {}) {
  widget->setObjectName(QString::fromLatin1(name));
  // An empty hint leaves tool tip and description as they are, so a later call of named can add a
  // hint to a control that already has its name.
  if (!hint.isEmpty()) {
    widget->setToolTip(hint);
    widget->setAccessibleDescription(hint);
  }
  return widget;
}

// A picture-only speed button: its hint is also its accessible name.
QToolButton* pictureButton(QWidget* parent, const char* name, Glyph glyph, const QString& hint) {
  auto* button = named(new QToolButton(parent), name, hint);
  button->setIcon(glyphIcon(glyph));
  button->setIconSize(QSize(24, 24));
  button->setAutoRaise(true);
  // The button has no caption, so without this a screen reader would have no name to read out.
  button->setAccessibleName(hint);
  return button;
}

// A static text with a sunken border. It keeps its text as accessible name,
// so only a description of what it shows is set.
QLabel* sunkenText(QWidget* parent, const char* name, const QString& description, const QString& text = {}) {
  // Called without a hint on purpose: a hint would also become a tool tip, while the description
  // alone is set below.
  auto* label = named(new QLabel(text, parent), name);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAccessibleDescription(description);
  return label;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* field = named(new QLineEdit(text, parent), name, hint);
  return field;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint = {}) {
  auto* b = named(new QPushButton(caption, parent), name, hint);
  // Without a hint the caption doubles as the description, so no button made here is left without
  // one. A caller may still set a fuller text afterwards, as is done for BtnI1.
  if (hint.isEmpty()) b->setAccessibleDescription(caption);
  return b;
}

}  // namespace

// transport_ and panel_ keep references to link_, linkSettings_ and library_.functions, so these
// are later filled or reset in place and must stay members that live as long as the two. The
// function table is handed over here before it is bound; FormCreate binds it. The callbacks reach
// into the widgets, so nothing may trigger them until the controls exist.
TFrmMain::TFrmMain(const MainWindowHost& host, QWidget* parent)
    : QWidget(parent),
      host_(host),
      transport_(link_, TransportHost{&library_.functions, host.boxes, &pending_,
                                      [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); },
                                      host.program.fileName}),
      panel_(transport_, linkSettings_, [this] { RefreshLinkPanel(); }),
      history_(journalHistory_, [this] { showJournalHistory(); }),
      staging_(StagingHost{host.boxes, host.program.path, host.program.dir, host.program.fileName}) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(QStringLiteral("ctlaccess: Доступ к данным контроллера \"ZARVEN\""));
  setWindowIcon(windowIcon());
  resize(847, 539);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  buildControlBar();
  // Made before the tabs, since each build function below uses PgCtrl as parent and adds its page
  // to it. The tabs appear in the order of these calls.
  PgCtrl = named(new QTabWidget(this), "PgCtrl");
  buildJournalTab();
  buildFlashTab();
  buildClockTab();
  buildInfoTab();
  buildProgressPanel();
  layout->addWidget(ControlBar1);
  layout->addWidget(PgCtrl, 1);
  layout->addWidget(PnlLGetJur);

  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  // The dialog itself does not ask before it returns the name of an existing file, so that
  // question is left to whoever uses the name.
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
  SaveDialog->setOption(QFileDialog::HideNameFilterDetails);
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog->setNameFilters(
      platform::qtNameFilters(QStringLiteral("Все файлы (*.*)|*.*|Журналы (*.dat)|*.DAT|BIN-файлы (*.bin)|*.BIN")));
  OpenDialog = new QFileDialog(this);
  OpenDialog->setObjectName(QStringLiteral("OpenDialog"));
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  // AnyFile also accepts a typed name that does not exist, so a name from this dialog is no proof
  // that there is a file.
  OpenDialog->setFileMode(QFileDialog::AnyFile);
  OpenDialog->setOption(QFileDialog::HideNameFilterDetails);
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog->setNameFilters(platform::qtNameFilters(QStringLiteral("Журнал (*.dat)|*.dat|Все файлы (*.*, *)|*.*;*")));
  OpenDialog->setSizeGripEnabled(true);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(500);

  // Connected after the build functions, so the initial texts and the initial list item set there
  // do not reach panel_, and before FormCreate, whose loaded values do pass through the handlers.
  connectLinkPanel();
  connectJournalTab();
  connect(SBtnAbout, &QToolButton::clicked, this, [this] { SBtnAboutClick(); });
  // The Exit button runs FormDestroy at once, and the destructor runs it again later. Each step
  // added to FormDestroy has to bear being done twice.
  connect(SBtnExit, &QToolButton::clicked, this, [this] { FormDestroy(); });

  // Has to stay the last step: FormCreate fills the controls, measures the laid out window and
  // relies on the connections above.
  started_ = FormCreate();
}

// Covers the ways out that do not go through the Exit button, such as the window's own close box:
// closeEvent saves nothing, so the settings are written here.
TFrmMain::~TFrmMain() { FormDestroy(); }

// The texts and the list item given here last only until FormCreate shows the loaded settings and
// refreshes the panel.
void TFrmMain::buildControlBar() {
  ControlBar1 = named(new QWidget(this), "ControlBar1");
  auto* bar = new QHBoxLayout(ControlBar1);
  bar->setContentsMargins(0, 0, 0, 0);

  PnlCom = named(new QFrame(ControlBar1), "PnlCom", QStringLiteral("Работа с устройством связи"));
  PnlCom->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* com = new QHBoxLayout(PnlCom);
  com->setContentsMargins(4, 2, 4, 2);
  StTIDNet = named(new QLabel(QStringLiteral(" № "), PnlCom), "StTIDNet", QStringLiteral("Сетевой номер контроллера"));
  EdIDNet = edit(PnlCom, "EdIDNet", QStringLiteral("33"), QStringLiteral("Сетевой номер 1 .. 250"));
  EdIDNet->setMaximumWidth(48);
  StTIDNet->setBuddy(EdIDNet);
  CBoxSize = named(new QComboBox(PnlCom), "CBoxSize", QStringLiteral("Max. размер поции для чтения с контроллера"));
  // The items must keep the order and number of PortionSizes, because the handler uses the index
  // of the chosen item to look the size up there. The digits are padded as PortionSizeItemText
  // pads them.
  CBoxSize->addItems({QStringLiteral("    16"), QStringLiteral("    32"), QStringLiteral("    64"),
                      QStringLiteral("  128"), QStringLiteral("  256"), QStringLiteral("  512"), QStringLiteral("1000"),
                      QStringLiteral("1024")});
  // Item 7 is the last of the eight, 1024, the same as kDefaultPortionSizeItem.
  CBoxSize->setCurrentIndex(7);
  EdPhone = edit(PnlCom, "EdPhone", QString(), QStringLiteral("Телефрнный номер."));
  EdPhone->setMinimumWidth(120);
  StTComName = sunkenText(PnlCom, "StTComName", QString(), QStringLiteral("COM2  [5555555]"));
  // Named a second time to add the tool tip, which sunkenText does not set.
  named(StTComName, "StTComName", QStringLiteral("Устройство связи"));
  StTComName->setAlignment(Qt::AlignCenter);
  StTComName->setMinimumWidth(110);
  // RefreshLinkPanel shows an open port by the Window colour of this label; a label does not paint
  // that colour over its parent's unless it fills its background.
  StTComName->setAutoFillBackground(true);
  SBtnComSelect = pictureButton(PnlCom, "SBtnComSelect", Glyph::SelectDevice,
                                QStringLiteral("Выбрать и открыть  устройства связи"));
  SBtnComOpenClose = named(new QToolButton(PnlCom), "SBtnComOpenClose",
                           QStringLiteral("Открыть/Закрыть устройство связи"));
  SBtnComOpenClose->setText(QStringLiteral("Открыть"));
  SBtnComOpenClose->setMinimumWidth(70);
  SBtnComState = pictureButton(PnlCom, "SBtnComState", Glyph::Statistics, QStringLiteral("Статистика сенса связи"));
  SBtnComSetup = pictureButton(PnlCom, "SBtnComSetup", Glyph::Setup, QStringLiteral("Настройка параметров связи"));
  SBtnComStop = pictureButton(PnlCom, "SBtnComStop", Glyph::Stop,
                              QStringLiteral("Завершить сеанс связи (прием/передачу)"));
  // The order of this list is the order in the row from left to right. The element type is spelled
  // out because the pointers are of different widget classes and no common type would be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{StTIDNet, EdIDNet, CBoxSize, EdPhone, StTComName, SBtnComSelect,
                                                     SBtnComOpenClose, SBtnComState, SBtnComSetup, SBtnComStop}) {
    com->addWidget(w);
  }

  PnlInfo = named(new QFrame(ControlBar1), "PnlInfo");
  PnlInfo->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* info = new QHBoxLayout(PnlInfo);
  info->setContentsMargins(4, 2, 4, 2);
  SBtnAbout = pictureButton(PnlInfo, "SBtnAbout", Glyph::About, QStringLiteral("Сведения о программе"));
  SBtnExit = pictureButton(PnlInfo, "SBtnExit", Glyph::Exit, QStringLiteral("Выход/завершение работы"));
  info->addWidget(SBtnAbout);
  info->addWidget(SBtnExit);

  bar->addWidget(PnlCom);
  bar->addWidget(PnlInfo);
  // Takes up the spare width, so both panels stay at the left when the window is widened.
  bar->addStretch(1);
}

void TFrmMain::buildJournalTab() {
  TabSJur = named(new QWidget(PgCtrl), "TabSJur");
  auto* layout = new QGridLayout(TabSJur);
  SBtnJurLoad = pictureButton(TabSJur, "SBtnJurLoad", Glyph::OpenJournal, QStringLiteral("Выбор журнала"));
  CBoxJurFile = named(new QComboBox(TabSJur), "CBoxJurFile", QStringLiteral("Предыдущие журналы"));
  CBoxJurFile->setEditable(true);
  // Together with the minimum length of 40 characters this ties the preferred width to a fixed
  // length, so a long path in the history does not widen the window.
  CBoxJurFile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CBoxJurFile->setMinimumContentsLength(40);
  layout->addWidget(SBtnJurLoad, 0, 0);
  layout->addWidget(CBoxJurFile, 0, 1);

  GrBoxJurLink = named(new QGroupBox(QStringLiteral("Получить журнал"), TabSJur), "GrBoxJurLink");
  auto* group = new QGridLayout(GrBoxJurLink);
  SBtnJurLink = pictureButton(GrBoxJurLink, "SBtnJurLink", Glyph::DownloadJournal,
                              QStringLiteral("Получить журал с контроллера"));
  // Replaces the 24 by 24 size that pictureButton has set.
  SBtnJurLink->setIconSize(QSize(32, 32));
  ChcBoxJurHeadOnly = named(new QCheckBox(QStringLiteral("Только заголовок"), GrBoxJurLink), "ChcBoxJurHeadOnly");
  ChcBoxJurHeadOnly->setAccessibleDescription(QStringLiteral("Читать с контроллера только заголовок журнала"));
  StTLJurIFile = sunkenText(GrBoxJurLink, "StTLJurIFile", QStringLiteral("Файл журнала, записанного последним"));
  StTLJurISize = sunkenText(GrBoxJurLink, "StTLJurISize", QStringLiteral("Размеры журнала, записанного последним"),
                            QStringLiteral(" "));
  // Two rows high, so the button stands beside both text lines; the check box goes into the row
  // below it.
  group->addWidget(SBtnJurLink, 0, 0, 2, 1);
  group->addWidget(ChcBoxJurHeadOnly, 2, 0);
  group->addWidget(StTLJurIFile, 0, 1);
  group->addWidget(StTLJurISize, 1, 1);
  group->setColumnStretch(1, 1);
  layout->addWidget(GrBoxJurLink, 1, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  // Row 2 holds nothing and takes the spare height, which keeps the controls at the top of the
  // page.
  layout->setRowStretch(2, 1);
  PgCtrl->addTab(TabSJur, QStringLiteral("Работа с журналом"));
}

void TFrmMain::buildFlashTab() {
  TabSGet = named(new QWidget(PgCtrl), "TabSGet");
  auto* layout = new QVBoxLayout(TabSGet);
  GrBoxGet = named(new QGroupBox(TabSGet), "GrBoxGet");
  auto* group = new QHBoxLayout(GrBoxGet);
  SBtnGet = named(new QToolButton(GrBoxGet), "SBtnGet");
  SBtnGet->setText(QStringLiteral("Старт"));
  SBtnGet->setIcon(glyphIcon(Glyph::ReadFlash));
  SBtnGet->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The button has a caption to serve as its name, so only a description is added.
  SBtnGet->setAccessibleDescription(QStringLiteral("Прочитать системную область FLASH контроллера в файл"));
  group->addWidget(SBtnGet);
  group->addStretch(1);
  layout->addWidget(GrBoxGet);
  layout->addStretch(1);
  PgCtrl->addTab(TabSGet, QStringLiteral("Выгрузка ПО"));
}

void TFrmMain::buildClockTab() {
  TabSDTTM = named(new QWidget(PgCtrl), "TabSDTTM");
  auto* layout = new QVBoxLayout(TabSDTTM);

  GrBoxGDTTM = named(new QGroupBox(QStringLiteral("Дата и время контроллера"), TabSDTTM), "GrBoxGDTTM");
  auto* read = new QHBoxLayout(GrBoxGDTTM);
  BtnGDTTM = button(GrBoxGDTTM, "BtnGDTTM", QStringLiteral("Читать"),
                    QStringLiteral("Одноразовое чтение системных даты и времени контроллера"));
  StTxtGDTTM = sunkenText(GrBoxGDTTM, "StTxtGDTTM", QStringLiteral("Дата и время, прочитанные с контроллера"));
  StTxtGDTTM->setAlignment(Qt::AlignCenter);
  read->addWidget(BtnGDTTM);
  read->addWidget(StTxtGDTTM, 1);

  GrBoxSDTTM = named(new QGroupBox(QStringLiteral("Установка даты и времени, поиск записей"), TabSDTTM), "GrBoxSDTTM");
  auto* set = new QGridLayout(GrBoxSDTTM);
  // The edit member is a reference to the window's own pointer, so the loop below both creates
  // each field and stores it in EdDDD, EdDMM and the rest. Those pointers must not be used before
  // the loop has run.
  struct Field {
    QLineEdit*& edit;
    const char* name;
    const char* text;
    const char* label;
    QString hint;
  };
  const Field fields[] = {
      {EdDDD, "EdDDD", "19", "Число", QStringLiteral("День месяца")},
      {EdDMM, "EdDMM", "12", "Месяц", QStringLiteral("Месяц")},
      {EdDYY, "EdDYY", "2001", "Год", QStringLiteral("Год")},
      {EdTHH, "EdTHH", "00", "Часы", QStringLiteral("Часы")},
      {EdTMM, "EdTMM", "00", "Мин", QStringLiteral("Минуты")},
      {EdTSS, "EdTSS", "00", "Сек", QStringLiteral("Секунды")},
      {EdTMS, "EdTMS", "000", "мс", QStringLiteral("Миллисекунды, только для поиска записей")},
  };
  // Counts the columns and is needed after the loop: with seven fields it ends at 7, and the
  // positions and spans further down are worked out from it.
  int column = 0;
  for (const Field& f : fields) {
    auto* label = new QLabel(QString::fromUtf8(f.label), GrBoxSDTTM);
    f.edit = new QLineEdit(QString::fromLatin1(f.text), GrBoxSDTTM);
    f.edit->setObjectName(QString::fromLatin1(f.name));
    f.edit->setAccessibleDescription(f.hint);
    f.edit->setMaximumWidth(60);
    label->setBuddy(f.edit);
    set->addWidget(label, 0, column);
    set->addWidget(f.edit, 1, column);
    ++column;
  }
  // The loop gives the fields only an accessible description; this one shows its hint as a tool
  // tip as well.
  EdTMS->setToolTip(QStringLiteral("Миллисекунды, только для поиска записей"));
  BtnMaxYear = button(GrBoxSDTTM, "BtnMaxYear", QStringLiteral("Max"), QStringLiteral("Max. год для поиска ПОСЛЕДНЕЙ записи."));
  // Column 2 is that of EdDYY, so the button stands below the year field. Moving the year within
  // the table calls for a change here.
  set->addWidget(BtnMaxYear, 2, 2);
  BtnSDTTM = button(GrBoxSDTTM, "BtnSDTTM", QStringLiteral("Установить"), QStringLiteral("Установить датц и время контроллера"));
  BtnTime = button(GrBoxSDTTM, "BtnTime", QStringLiteral("00:00:00"), QStringLiteral("Установить текущую дату и время"));
  BtnSetField = button(GrBoxSDTTM, "BtnSetField", QStringLiteral("Заполнить поля"),
                       QStringLiteral("Заполнить поля текущими значениями даты и времени"));
  BtnFind = button(GrBoxSDTTM, "BtnFind", QStringLiteral("Поиск записи"),
                   QStringLiteral("Поиск записи в журнале (по заполненным полям даты и времени)"));
  // The three buttons take columns 7, 8 and 9 and span the label row and the field row, which
  // makes the grid ten columns wide.
  set->addWidget(BtnSDTTM, 0, column, 2, 1);
  set->addWidget(BtnTime, 0, column + 1, 2, 1);
  set->addWidget(BtnSetField, 0, column + 2, 2, 1);
  set->addWidget(BtnFind, 3, 0, 1, 2);
  StTxtIDRec = sunkenText(GrBoxSDTTM, "StTxtIDRec", QStringLiteral("Номер найденной записи"));
  StTxtIDRec->setAlignment(Qt::AlignCenter);
  StTxtRFind = sunkenText(GrBoxSDTTM, "StTxtRFind", QStringLiteral("Ключ и результат поиска записи"));
  StTxtRFind->setAlignment(Qt::AlignCenter);
  set->addWidget(StTxtIDRec, 3, 2, 1, 2);
  // Starts at column 4 and runs to the right edge: 7 + 3 - 4 = 6 columns, 4 to 9. The information
  // line below spans all 7 + 3 = 10.
  set->addWidget(StTxtRFind, 3, 4, 1, column + 3 - 4);
  LblInfoData = named(new QLabel(GrBoxSDTTM), "LblInfoData");
  LblInfoData->setAlignment(Qt::AlignCenter);
  LblInfoData->setAccessibleDescription(QStringLiteral("Сведения о поиске записи"));
  set->addWidget(LblInfoData, 4, 0, 1, column + 3);

  layout->addWidget(GrBoxGDTTM);
  layout->addWidget(GrBoxSDTTM);
  layout->addStretch(1);
  PgCtrl->addTab(TabSDTTM, QStringLiteral("Дата и Время"));
}

void TFrmMain::buildInfoTab() {
  PgInfo = named(new QWidget(PgCtrl), "PgInfo");
  auto* layout = new QVBoxLayout(PgInfo);
  GrBoxKIInfo = named(new QGroupBox(PgInfo), "GrBoxKIInfo");
  auto* group = new QGridLayout(GrBoxKIInfo);
  BtnU = button(GrBoxKIInfo, "BtnU", QStringLiteral("Питание"));
  StTxtU = sunkenText(GrBoxKIInfo, "StTxtU", QStringLiteral("Напряжение и частота питания, температура"));
  StTxtU->setAlignment(Qt::AlignCenter);
  ImgLamp = named(new QLabel(GrBoxKIInfo), "ImgLamp");
  // A fixed size keeps the row from moving when the label has no picture or gets another one.
  ImgLamp->setFixedSize(32, 32);
  ImgLamp->setAccessibleDescription(QStringLiteral("Лампа: ход и итог чтения сведений"));
  BtnI1 = button(GrBoxKIInfo, "BtnI1", QStringLiteral("Читать"));
  // Replaces the bare caption that button has set as the description, which would not tell what is
  // read.
  BtnI1->setAccessibleDescription(QStringLiteral("Читать сведения о контроллере"));
  StTxtVersion = sunkenText(GrBoxKIInfo, "StTxtVersion", QString());
  named(StTxtVersion, "StTxtVersion", QStringLiteral("Версия контроллера"));
  StTxtVersion->setAlignment(Qt::AlignCenter);
  StTxtVerLink = sunkenText(GrBoxKIInfo, "StTxtVerLink", QString());
  named(StTxtVerLink, "StTxtVerLink", QStringLiteral("Версия обработчика запромов по связи."));
  StTxtVerLink->setAlignment(Qt::AlignCenter);
  MemoInfo = named(new QPlainTextEdit(GrBoxKIInfo), "MemoInfo");
  MemoInfo->setReadOnly(true);
  // Without wrapping and in a fixed pitch font, text laid out in columns keeps them aligned; a
  // long line is reached by scrolling sideways.
  MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  MemoInfo->setAccessibleDescription(QStringLiteral("Сведения о контроллере и его журнале"));
  group->addWidget(BtnU, 0, 0);
  group->addWidget(StTxtU, 0, 1, 1, 3);
  group->addWidget(ImgLamp, 1, 0);
  group->addWidget(BtnI1, 1, 1);
  group->addWidget(StTxtVersion, 1, 2);
  group->addWidget(StTxtVerLink, 1, 3);
  group->addWidget(MemoInfo, 2, 0, 1, 4);
  group->setColumnStretch(2, 1);
  group->setColumnStretch(3, 1);
  layout->addWidget(GrBoxKIInfo);
  PgCtrl->addTab(PgInfo, QStringLiteral("Информация"));
}

void TFrmMain::buildProgressPanel() {
  PnlLGetJur = named(new QFrame(this), "PnlLGetJur");
  PnlLGetJur->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* layout = new QHBoxLayout(PnlLGetJur);
  layout->setContentsMargins(2, 2, 2, 2);
  StTLJurTm = sunkenText(PnlLGetJur, "StTLJurTm", QString(), QStringLiteral(" 00:00:00 "));
  // Sets the text as description and as tool tip; the next line takes only the tool tip away
  // again, so screen readers still get it.
  named(StTLJurTm, "StTLJurTm", QStringLiteral("Время получения журнала"));
  StTLJurTm->setToolTip(QString());  // the hint is not shown
  StTLJurTm->setAlignment(Qt::AlignCenter);
  StTLJurTm->setMinimumWidth(80);
  StTLJurInfo = sunkenText(PnlLGetJur, "StTLJurInfo", QStringLiteral("Ход чтения с контроллера"));
  ProgressBJurLnk = named(new QProgressBar(PnlLGetJur), "ProgressBJurLnk");
  // The bar counts in thousandths: a value of 500 fills half of it.
  ProgressBJurLnk->setRange(0, 1000);
  ProgressBJurLnk->setValue(0);
  ProgressBJurLnk->setAccessibleDescription(QStringLiteral("Ход чтения с контроллера"));
  layout->addWidget(StTLJurTm);
  layout->addWidget(StTLJurInfo, 1);
  layout->addWidget(ProgressBJurLnk, 1);
}

void TFrmMain::connectLinkPanel() {
  connect(SBtnComSelect, &QToolButton::clicked, this, [this] { panel_.SBtnComSelectClick(); });
  connect(SBtnComOpenClose, &QToolButton::clicked, this, [this] { panel_.SBtnComOpenCloseClick(); });
  connect(SBtnComState, &QToolButton::clicked, this, [this] { panel_.SBtnComStateClick(); });
  connect(SBtnComSetup, &QToolButton::clicked, this, [this] { panel_.SBtnComSetupClick(); });
  connect(SBtnComStop, &QToolButton::clicked, this, [this] { panel_.SBtnComStopClick(); });
  // Writes the text back only when it differs. setText emits textChanged and so calls this again,
  // but the second call gets the text that panel_ itself returned, finds no difference and ends
  // the chain. With 33 in force, a number out of range is thus replaced by "33" while the user is
  // still typing.
  auto netNumberEntered = [this] {
    const QString text = panel_.EdIDNetEnter(EdIDNet->text());
    if (EdIDNet->text() != text) EdIDNet->setText(text);
  };
  connect(EdIDNet, &QLineEdit::textChanged, this, netNumberEntered);
  connect(EdIDNet, &QLineEdit::editingFinished, this, netNumberEntered);
  // This signal also comes when code sets the index, as showSettings does, and not only on a
  // choice by the user.
  connect(CBoxSize, &QComboBox::currentIndexChanged, this, [this](int index) { panel_.CBoxSizeChange(index); });
  // returnPressed comes only for Enter, so the key is passed as a constant and the text is applied
  // each time; the field then shows the trimmed number.
  connect(EdPhone, &QLineEdit::returnPressed, this,
          [this] { EdPhone->setText(panel_.EdPhoneKeyPress(u'\r', EdPhone->text())); });
  // QLineEdit has no signals for gaining the focus or for a mouse press, so these events are
  // caught in eventFilter.
  EdPhone->installEventFilter(this);
}

// Entering or clicking the telephone field shows the stored number in place of any text not yet
// applied, and leaving it applies what was typed. The event is not swallowed: the base class has
// the last word, so the field still handles its own focus and mouse events.
bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EdPhone) {
    switch (event->type()) {
      case QEvent::FocusIn:
      case QEvent::MouseButtonPress: EdPhone->setText(panel_.EdPhoneEnter()); break;
      case QEvent::FocusOut: EdPhone->setText(panel_.EdPhoneExit(EdPhone->text())); break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool TFrmMain::FormCreate() {
  // Made visible only for the measuring below: adjustSize counts it in, and it is hidden again
  // once the minimum size is set. The window then has room for it when a transfer shows it.
  PnlLGetJur->show();
  PgCtrl->setCurrentWidget(TabSJur);
  // Assigned in place, as panel_ and transport_ hold references to these objects. The defaults
  // also stand for whatever LoadSettings does not fill in.
  link_ = LinkContext{};
  linkSettings_ = LinkSettings{};
  LblInfoData->setText(QString());
  settingsPath_ = SettingsFilePath(host_.program);
  LoadSettings(settingsPath_, host_.program, SettingsTarget{names_, link_, linkSettings_, journalHistory_});
  // SavedPort starts as the port in use and changes in LinkPanel only when a port has been opened.
  linkSettings_.SavedPort = link_.Port;
  showSettings();
  adjustSize();
  setMinimumSize(size());
  PnlLGetJur->hide();

  // On failure the function stops before LibraryReady is set, main ends without showing the
  // window, and FormDestroy leaves the library alone but still saves the settings.
  if (linklib::BindLinkLibrary(library_, linklib::BindingHost{host_.program, host_.boxes}) != 0) return false;
  LibraryReady = 1;
  // init comes before the first query, and the baud rate is read before the refresh, so the first
  // look already shows it beside the port name.
  library_.functions.init();
  link_.Baud = library_.functions.paramBaud(link_.Port);
  RefreshLinkPanel();
  return true;
}

// Setting these controls runs their handlers when the value changes. That does no harm to the
// loaded values: the number handed back is the one in link_, and an item of -1 is ignored by
// CBoxSizeChange, so a portion size that is not in the list survives.
void TFrmMain::showSettings() {
  EdIDNet->setText(QString::number(link_.NetNumber));
  CBoxSize->setCurrentIndex(linkSettings_.PortionSizeItem);
  EdPhone->setText(linkSettings_.PhoneNumber);
  showJournalHistory();
}

void TFrmMain::FormDestroy() {
  // LibraryReady is 1 only after a successful binding; before that the function table must not be
  // called.
  if (LibraryReady == 1) {
    library_.functions.setEvent(link_.Port, 1);
    library_.functions.close(link_.Port);
  }
  // Gets linkSettings_ and the network number but not Port, so a port that was selected and never
  // opened is not passed on for saving.
  SaveSettings(settingsPath_, linkSettings_, link_.NetNumber, journalHistory_);
  staging_.DeleteTempFile();
  close();
}

// The close is accepted even while an exchange runs. Nothing is saved here; that is left to
// FormDestroy.
void TFrmMain::closeEvent(QCloseEvent* event) {
  // Closing the window stops a running exchange as the Stop button would.
  link_.Busy = 0;
  event->accept();
}

// Brings the controls in line with link_. panel_ calls it through its callback, so a handler there
// need not know any widget.
void TFrmMain::RefreshLinkPanel() {
  const LinkPanelLook look = ShowLinkControls(link_);
  StTComName->setText(look.comName);
  QPalette palette = StTComName->palette();
  // The closed look takes its colours from the Light and Text roles, which this function never
  // changes, so the label finds its way back from green and white after any number of openings.
  palette.setColor(QPalette::Window, look.openLook ? QColor(0, 128, 0) : palette.color(QPalette::Light));
  palette.setColor(QPalette::WindowText, look.openLook ? QColor(Qt::white) : palette.color(QPalette::Text));
  StTComName->setPalette(palette);
  SBtnComOpenClose->setText(look.openCloseCaption);
  SBtnComOpenClose->setEnabled(look.openCloseEnabled);
  SBtnComSelect->setEnabled(look.selectEnabled);
  // Port choice and settings share one flag and are both locked while the port is open.
  SBtnComSetup->setEnabled(look.selectEnabled);
  SBtnComStop->setEnabled(look.stopShown);
  SBtnComStop->setVisible(look.stopShown);
  EdIDNet->setEnabled(look.linkEditsEnabled);
  CBoxSize->setEnabled(look.linkEditsEnabled);
  ShowJournalState();
}

void TFrmMain::SBtnAboutClick() {
  const QFileInfo program(host_.program.path);
  const QString fileName = program.fileName();
  // The date is that of the last change of the program file. All three values go into one arg
  // call, which replaces the marks in a single pass, so a "%1" within the file name would stay
  // plain text. Without a file name only the author line is shown.
  const QString remark2 =
      fileName.isEmpty()
          ? kAuthorLine
          : QStringLiteral("%1: %2, от %3")
                .arg(kAuthorLine, fileName,
                     QLocale::system().toString(program.lastModified().date(), QLocale::ShortFormat));
  // The converted strings are temporaries that live until the call returns, so the pointers are
  // valid only during it.
  library_.functions.about(platform::toCp1251(QStringLiteral("ctlaccess")).constData(),
                           platform::toCp1251(QStringLiteral("Доступ к данным контроллера \"ZARVEN\"")).constData(),
                           platform::toCp1251(QStringLiteral("Версия 1.0")).constData(),
                           platform::toCp1251(remark2).constData());
}

}  // namespace ctlaccess
