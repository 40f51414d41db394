/*
 * Builds the main window with its header, records and chart pages, and carries out its commands on
 * one open journal. The menu's dialog, the recent files and a dropped file all lead to
 * openJournal(), which replaces the reader that the table model, the timeline and the chart share.
 * Ticked variables and the strip arrangement go through choosePlotVariables() to the chart, which
 * asks back for values through a callback. Exports and pictures follow the chart's visible range.
 * The views must let go of the old reader before it is replaced, and the timeline and values are
 * made anew from the next one.
 */
#include "ctljournal/window/journal_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#ifdef CTL_JOURNAL_SVG
#include <QSvgGenerator>
#endif
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <qcustomplot.h>

#include "ctljournal/core/strips.h"
#include "ctljournal/core/typed_time.h"
#include "ctljournal/window/strip_chart.h"
#include "platform/output_file.h"
#include "widgets/controls.h"
#include "widgets/glyphs.h"
#include "widgets/qt_file_dialogs.h"

namespace ctljournal {
namespace {

const QString kCaption = QStringLiteral("ctljournal");
// The chart's x is in seconds, as its date-time ticker counts; the timeline in milliseconds.
constexpr double kMillisecondsPerSecond = 1000.0;
// A picture of the chart is at least this large, whatever the window's size.
constexpr int kPictureWidth = 1200;
constexpr int kPictureHeight = 800;

// The time of a record whose stamp is no date: shown as stored, in red.
class NoDateDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Runs for each cell as it is drawn. The base class goes first because it fills the option from
  // the model and would overwrite the colour and font set here. Only the normal text colour
  // changes, so in a selected row the italics still mark the cell.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(RecordsModel::TimeIsNoDateRole).toBool()) {
      option->palette.setColor(QPalette::Text, QColor(200, 0, 0));
      option->font.setItalic(true);
    }
  }
};

// The parent owns the dialog, so the caller need not delete it. The suffix is added to a name
// typed without one, "a" becoming "a.csv"; it is empty for opening.
QFileDialog* fileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode, const QString& filter,
                        const QString& suffix) {
  auto* dialog = widgets::named(new QFileDialog(parent), name);
  dialog->setAcceptMode(mode);
  dialog->setNameFilter(filter);
  dialog->setDefaultSuffix(suffix);
  // Opening insists on a file that exists; saving must also take a name that does not exist yet.
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  return dialog;
}

// "01.01.2024 00:00:00,000" of a moment of the chart.
QString momentText(double seconds, const QLocale& locale) {
  // Rounds instead of cutting off, because seconds held in a double may come out a hair below the
  // whole millisecond. UTC keeps the time as the journal has it, without a shift by the computer's
  // time zone.
  const QDateTime moment = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * kMillisecondsPerSecond), Qt::UTC);
  // Goes back through a record's time so that the chart's moments are written by the same
  // function, and in the same form, as the times of records.
  return recordTimeText(
      zarven::RecordTime{static_cast<uint16_t>(moment.date().year()), static_cast<uint8_t>(moment.date().month()),
                         static_cast<uint8_t>(moment.date().day()), static_cast<uint8_t>(moment.time().hour()),
                         static_cast<uint8_t>(moment.time().minute()), static_cast<uint8_t>(moment.time().second()),
                         static_cast<uint16_t>(moment.time().msec())},
      locale);
}

// The kinds of picture the chart is saved as.
QString pictureKinds() {
#ifdef CTL_JOURNAL_SVG
  return QStringLiteral("PNG, PDF или SVG");
#else
  return QStringLiteral("PNG или PDF");
#endif
}

// The kinds offered must match the branches of savePlot(), so SVG depends on the same build switch
// there. Qt separates filters with ";;".
QString pictureFilter() {
  QStringList filters{QStringLiteral("Рисунок PNG (*.png)"), QStringLiteral("Документ PDF (*.pdf)")};
#ifdef CTL_JOURNAL_SVG
  filters << QStringLiteral("Рисунок SVG (*.svg)");
#endif
  return filters.join(QStringLiteral(";;"));
}

// Writes `bytes` to `path` whole.
bool saveWhole(const QString& path, const QByteArray& bytes) {
  // An existing file at the path is replaced. Only success or failure comes back; the caller words
  // the message.
  return platform::WriteWholeFile(path, bytes, platform::Replacing::Allowed).ok();
}

}  // namespace

// host.boxes is dereferenced at once and so must be set, while recent, dialogs and plotDialogs may
// be null. The number locale is fixed here for the table, the chart and the moments shown as text.
JournalWindow::JournalWindow(const JournalWindowHost& host, QWidget* parent)
    : QMainWindow(parent), boxes_(*host.boxes), recent_(host.recent), numbers_(host.numbers) {
  model_.setNumberLocale(numbers_);
  setObjectName(QStringLiteral("FrmJournal"));
  setWindowTitle(kCaption);
  setWindowIcon(widgets::programIcon(widgets::ProgramIcon::Journal));
  resize(1000, 640);
  setAcceptDrops(true);

  // Dialogs passed in by the host stay the host's and must outlive the window, since only a
  // pointer is kept. Otherwise the window makes its own, held by ownDialogs_.
  if (host.dialogs != nullptr) {
    dialogs_ = host.dialogs;
  } else {
    ownDialogs_ = std::make_unique<widgets::QtFileDialogs>(
        fileDialog(this, "SaveDialogExport", QFileDialog::AcceptSave, QStringLiteral("Таблица CSV (*.csv)"),
                   QStringLiteral("csv")),
        fileDialog(this, "OpenDialog", QFileDialog::AcceptOpen,
                   QStringLiteral("Журнал (*.dat *.zrv);;Все файлы (*)"), {}));
    dialogs_ = ownDialogs_.get();
  }
  if (host.plotDialogs != nullptr) {
    plotDialogs_ = host.plotDialogs;
  } else {
    // Pictures are only saved, never opened, so there is no open dialog to give.
    ownPlotDialogs_ = std::make_unique<widgets::QtFileDialogs>(
        fileDialog(this, "SaveDialogPlot", QFileDialog::AcceptSave, pictureFilter(), QStringLiteral("png")), nullptr);
    plotDialogs_ = ownPlotDialogs_.get();
  }

  PgCtrJournal = widgets::named(new QTabWidget(this), "PgCtrJournal", QStringLiteral("Заголовок, записи и график"));
  PgCtrJournal->setAccessibleName(QStringLiteral("Журнал"));
  PgCtrJournal->addTab(buildHeaderPage(), QStringLiteral("Заголовок"));
  PgCtrJournal->addTab(buildRecordsPage(), QStringLiteral("Записи"));
  PgCtrJournal->addTab(buildPlotPage(), QStringLiteral("График"));
  // Starts on the records page, the second tab.
  PgCtrJournal->setCurrentIndex(1);
  setCentralWidget(PgCtrJournal);

  StTxtFile = widgets::named(new QLabel(this), "StTxtFile", QStringLiteral("Открытый журнал"));
  // A path may hold characters that Qt would take for markup; plain text shows them as they are.
  StTxtFile->setTextFormat(Qt::PlainText);
  StTxtRecords = widgets::named(new QLabel(this), "StTxtRecords", QStringLiteral("Число записей журнала"));
  statusBar()->addWidget(StTxtFile, 1);
  // A permanent widget stays visible while showMessage() covers the file name for a while, so the
  // record count does not vanish after an export.
  statusBar()->addPermanentWidget(StTxtRecords);
  buildMenus();
}

// Members are destroyed before the child widgets, which QWidget's own destructor deletes. The grid
// therefore outlives model_ and is parted from it here.
JournalWindow::~JournalWindow() {
  // The views go before the model and the journal they show.
  GridRecords->setModel(nullptr);
}

void JournalWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
  file->setObjectName(QStringLiteral("MenuFile"));
  // Gives each action an object name by which it can be found, and the same hint as tool tip and
  // status bar text.
  auto action = [](QMenu* menu, const char* name, const QString& text, const QString& hint) {
    QAction* made = menu->addAction(text);
    made->setObjectName(QString::fromLatin1(name));
    made->setToolTip(hint);
    made->setStatusTip(hint);
    return made;
  };
  QAction* open = action(file, "ActOpen", QStringLiteral("&Открыть…"), QStringLiteral("Открыть файл журнала"));
  open->setShortcut(QKeySequence::Open);
  connect(open, &QAction::triggered, this, &JournalWindow::askAndOpen);
  MenuRecent = file->addMenu(QStringLiteral("&Недавние файлы"));
  MenuRecent->setObjectName(QStringLiteral("MenuRecent"));
  MenuRecent->setToolTip(QStringLiteral("Журналы, открытые последними"));
  file->addSeparator();
  // The three exports differ only in their scope, so each connects through a lambda that names it.
  connect(action(file, "ActExportAll", QStringLiteral("Экспорт &всех записей в CSV…"),
                 QStringLiteral("Записать все записи журнала в файл CSV")),
          &QAction::triggered, this, [this] { exportRecords(ExportScope::All); });
  connect(action(file, "ActExportVisible", QStringLiteral("Экспорт &видимого диапазона в CSV…"),
                 QStringLiteral("Записать в файл CSV записи времени, видимого на графике")),
          &QAction::triggered, this, [this] { exportRecords(ExportScope::VisibleRange); });
  connect(action(file, "ActExportSelected", QStringLiteral("Экспорт в&ыделенных строк в CSV…"),
                 QStringLiteral("Записать в файл CSV строки, выделенные в таблице записей")),
          &QAction::triggered, this, [this] { exportRecords(ExportScope::SelectedRows); });
  ActExcel = action(file, "ActExcel", QStringLiteral("CSV для &Excel"),
                    QStringLiteral("Точка с запятой между полями, десятичная запятая и метка порядка байтов"));
  // Ticking it does nothing by itself; exportRecords() reads the state at the time of each export.
  ActExcel->setCheckable(true);
  file->addSeparator();
  connect(
      action(
          file, "ActSavePlot", QStringLiteral("Сохранить &график…"),
          QStringLiteral("Сохранить график рисунком (%1) с заголовком: контроллер, файл, время").arg(pictureKinds())),
      &QAction::triggered, this, &JournalWindow::savePlot);
  file->addSeparator();
  QAction* quit = action(file, "ActExit", QStringLiteral("В&ыход"), QStringLiteral("Закрыть программу"));
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  // Fills the submenu from the list kept from earlier runs; openJournal() does so again after each
  // journal opened.
  refreshRecentMenu();
}

QWidget* JournalWindow::buildHeaderPage() {
  auto* page = widgets::named(new QWidget(this), "TbHeader");
  auto* layout = new QVBoxLayout(page);
  MemoHeader = widgets::named(new QPlainTextEdit(page), "MemoHeader",
                              QStringLiteral("Сводка заголовка журнала, как на вкладке «Информация» ctlaccess"));
  MemoHeader->setAccessibleName(QStringLiteral("Сводка заголовка"));
  MemoHeader->setReadOnly(true);
  // Without wrapping and in a fixed-width font, the summary's lines keep the layout they come
  // with.
  MemoHeader->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoHeader->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Starts without rows; showHeader() sets their number for each journal.
  GridVariables = widgets::named(new QTableWidget(0, 3, page), "GridVariables",
                                 QStringLiteral("Переменные журнала: номер, имя и тип"));
  GridVariables->setAccessibleName(QStringLiteral("Переменные"));
  GridVariables->setHorizontalHeaderLabels({QStringLiteral("Номер"), QStringLiteral("Имя"), QStringLiteral("Тип")});
  GridVariables->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridVariables->verticalHeader()->hide();
  GridVariables->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(MemoHeader, 1);
  layout->addWidget(GridVariables, 1);
  return page;
}

QWidget* JournalWindow::buildRecordsPage() {
  auto* page = widgets::named(new QWidget(this), "TbRecords");
  auto* layout = new QVBoxLayout(page);
  StTxtCutShort = widgets::named(new QLabel(page), "StTxtCutShort", QStringLiteral("Данные журнала обрезаны"));
  StTxtCutShort->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold"));
  // Hidden until openJournal() finds a journal whose data is cut short.
  StTxtCutShort->hide();

  auto* goRow = new QHBoxLayout;
  auto* goLabel = new QLabel(QStringLiteral("Перейти ко времени:"), page);
  EdGoTime =
      widgets::named(new QLineEdit(page), "EdGoTime",
                     QStringLiteral("Дата и время, к записи которых перейти (последней записи не позже): "
                                    "дд.мм.гггг чч:мм:сс,ммм или гггг-мм-дд чч:мм:сс.ммм; время можно опустить"));
  EdGoTime->setAccessibleName(QStringLiteral("Время для перехода"));
  EdGoTime->setPlaceholderText(QStringLiteral("дд.мм.гггг чч:мм:сс,ммм"));
  // Leaves room for a full stamp with milliseconds, the form openJournal() fills in.
  EdGoTime->setMinimumWidth(EdGoTime->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00,000")) + 16);
  goLabel->setBuddy(EdGoTime);
  BtnGoTime = widgets::pushButton(page, "BtnGoTime", QStringLiteral("Перейти"),
                                  QStringLiteral("Выделить последнюю запись не позже заданного времени"));
  connect(BtnGoTime, &QPushButton::clicked, this, &JournalWindow::goToTime);
  connect(EdGoTime, &QLineEdit::returnPressed, this, &JournalWindow::goToTime);
  StTxtGoTime =
      widgets::named(new ElidedLabel(page), "StTxtGoTime", QStringLiteral("Что вышло с переходом ко времени"));
  // The message repeats what the user typed, which must not be read as markup.
  StTxtGoTime->setTextFormat(Qt::PlainText);
  goRow->addWidget(goLabel);
  goRow->addWidget(EdGoTime);
  goRow->addWidget(BtnGoTime);
  goRow->addWidget(StTxtGoTime, 1);

  GridRecords = widgets::named(new QTableView(page), "GridRecords",
                               QStringLiteral("Записи журнала: номер, время и значения переменных"));
  GridRecords->setAccessibleName(QStringLiteral("Записи"));
  GridRecords->setModel(&model_);
  // A view does not take ownership of its delegate, so the grid is also made its parent and
  // deletes it.
  GridRecords->setItemDelegateForColumn(kTimeColumn, new NoDateDelegate(GridRecords));
  // Whole rows are selected because the export of selected rows asks for selectedRows(), which
  // counts only rows selected in full.
  GridRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
  GridRecords->verticalHeader()->hide();
  // Fixed row heights: scrolling never measures rows.
  GridRecords->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The height comes from the font once, and wrapping is switched off below, so one line of text
  // fits in each row.
  GridRecords->verticalHeader()->setDefaultSectionSize(GridRecords->fontMetrics().height() + 6);
  GridRecords->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  GridRecords->setWordWrap(false);

  layout->addWidget(StTxtCutShort);
  layout->addLayout(goRow);
  layout->addWidget(GridRecords, 1);
  return page;
}

QWidget* JournalWindow::buildPlotPage() {
  auto* page = widgets::named(new QWidget(this), "TbPlot");
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* side = new QVBoxLayout;
  ListVariables =
      widgets::named(new QListWidget(page), "ListVariables", QStringLiteral("Переменные, показанные полосами графика"));
  ListVariables->setAccessibleName(QStringLiteral("Переменные графика"));
  ListVariables->setMaximumWidth(200);
  // Runs when a tick changes. The true asks the chart to keep its arrangement, while a new choice
  // in the strips box passes false.
  connect(ListVariables, &QListWidget::itemChanged, this, [this] { choosePlotVariables(true); });
  CBoxStrips = widgets::named(new QComboBox(page), "CBoxStrips",
                              QStringLiteral("Полоса у каждой переменной, общая полоса у переменных одной единицы, "
                                             "или все в одной полосе в долях их размаха"));
  CBoxStrips->setAccessibleName(QStringLiteral("Полосы графика"));
  // The order must be that of StripArrangement, because choosePlotVariables() casts the index
  // straight to it. An entry put in between would silently select another arrangement.
  CBoxStrips->addItems({QStringLiteral("Полоса на переменную"), QStringLiteral("Полоса на единицу измерения"),
                        QStringLiteral("Все в одной полосе (0…1)")});
  CBoxStrips->setMaximumWidth(200);
  // Connected only after the items are added, since adding the first one changes the current index
  // and would already call this.
  connect(CBoxStrips, &QComboBox::currentIndexChanged, this, [this] { choosePlotVariables(false); });
  BtnWholeRange = widgets::pushButton(page, "BtnWholeRange", QStringLiteral("Весь журнал"),
                                      QStringLiteral("Показать на графике всё время журнала (клавиша Home)"));
  connect(BtnWholeRange, &QPushButton::clicked, this, &JournalWindow::showWholeRange);
  BtnZoomBack = widgets::pushButton(page, "BtnZoomBack", QStringLiteral("Назад"),
                                    QStringLiteral("Вернуть прежний масштаб графика (клавиша Backspace)"));
  side->addWidget(ListVariables, 1);
  side->addWidget(CBoxStrips);
  side->addWidget(BtnZoomBack);
  side->addWidget(BtnWholeRange);

  Chart = new StripChart(page);
  Chart->setNumberLocale(numbers_);
  connect(BtnZoomBack, &QPushButton::clicked, Chart, &StripChart::zoomBack);
  layout->addLayout(side);
  layout->addWidget(Chart, 1);
  return page;
}

// Rebuilds the whole submenu instead of changing entries, so numbers and order always follow the
// list. With no list, or an empty one, the submenu is greyed out.
void JournalWindow::refreshRecentMenu() {
  MenuRecent->clear();
  const QStringList files = recent_ != nullptr ? recent_->files() : QStringList();
  for (qsizetype i = 0; i < files.size(); ++i) {
    // The number is put in before the path, so a "%1" within a file name is not taken for a place
    // to fill. Entries count from 1, and the & makes the first digit the access key.
    QAction* entry = MenuRecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
    entry->setObjectName(QStringLiteral("ActRecent%1").arg(i));
    entry->setToolTip(QStringLiteral("Открыть %1").arg(files[i]));
    // The path is captured by value because the local list is gone by the time the entry is
    // clicked.
    connect(entry, &QAction::triggered, this, [this, file = files[i]] { openJournal(file); });
  }
  MenuRecent->setEnabled(!files.isEmpty());
}

// The dialog is given the current journal's path, which is empty before the first one. A cancelled
// dialog gives no name and changes nothing.
void JournalWindow::askAndOpen() {
  const auto name = dialogs_->askOpenFileName(QStringLiteral("Открыть журнал"), path_);
  if (name) openJournal(*name);
}

void JournalWindow::problem(const QString& text, platform::BoxType type) { boxes_.show(text, kCaption, type); }

bool JournalWindow::openJournal(const QString& path) {
  // An absolute path keeps its meaning in the recent files when a later run starts in another
  // folder.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Opens into a local first: if this fails, the user sees the reason and the journal shown before
  // stays as it was.
  zarven::OpenedJournal opened = zarven::openJournalFile(absolute);
  if (!opened.journal) {
    problem(opened.problem);
    return false;
  }
  // The model and the chart hold pointers to the old reader, which the move below destroys. They
  // must be emptied first, or a repaint could read freed memory.
  model_.setJournal(nullptr);
  Chart->setJournal(nullptr, nullptr, {});
  opened_ = std::move(opened);
  path_ = absolute;
  const zarven::JournalReader& journal = *opened_->journal;
  // Must come after the move, so that the timeline is built from the new reader where it now
  // lives.
  timeline_.emplace(journal);
  // One empty slot per variable, which also drops the previous journal's values. Slots are filled
  // when a variable is first shown.
  plotValues_.assign(journal.variableCount(), std::nullopt);
  model_.setJournal(&journal);
  // The chart gets values through the callback and not a copy. The reference it receives points
  // into plotValues_ and holds until that variable is hidden or another journal is opened.
  Chart->setJournal(&journal, &*timeline_,
                    [this](std::size_t variable) -> const PlotValues& { return plotValues(variable); });
  for (int column = 0; column < model_.columnCount(); ++column) {
    GridRecords->setColumnWidth(column, column == kTimeColumn ? 190 : 110);
  }

  setWindowTitle(QStringLiteral("%1 — %2").arg(QFileInfo(absolute).fileName(), kCaption));
  StTxtFile->setText(absolute);
  StTxtRecords->setText(journal.cutShort() ? zarven::recordsOfDeclaredText(journal)
                                           : QStringLiteral("%1 записей").arg(journal.recordCount()));
  StTxtCutShort->setText(journal.cutShort() ? QStringLiteral("Данные журнала обрезаны: показаны %1")
                                                   .arg(zarven::recordsOfDeclaredText(journal))
                                             : QString());
  StTxtCutShort->setVisible(journal.cutShort());
  // Offers the start of the journal as a time to edit. The span is in milliseconds and
  // momentText() takes seconds, hence the division.
  if (const auto span = timeline_->span())
    EdGoTime->setText(momentText(span->first / kMillisecondsPerSecond, numbers_));
  StTxtGoTime->clear();
  showHeader();

  {
    // Setting up an item sends itemChanged, which would run choosePlotVariables() on a half-filled
    // list, once per change. The signals stay blocked to the end of this scope; the single call
    // after it does the work.
    const QSignalBlocker blocker(ListVariables);
    ListVariables->clear();
    for (std::size_t v = 0; v < journal.variableCount(); ++v) {
      const zarven::Variable& variable = journal.header().variables[v];
      auto* item = new QListWidgetItem(QString::fromStdString(variable.name), ListVariables);
      item->setToolTip(QStringLiteral("%1\nПеременная %2, %3")
                           .arg(QString::fromStdString(variable.name))
                           .arg(variable.number)
                           .arg(typeName(variable.type)));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // Ticks only the first few variables, so that opening a journal with many of them does not
      // read and draw them all.
      item->setCheckState(v < kStripsAtOpening ? Qt::Checked : Qt::Unchecked);
    }
  }
  // Strips are set before the range is shown, and the old arrangement is not kept, since it
  // belonged to another journal.
  choosePlotVariables(false);
  showWholeRange();

  if (recent_ != nullptr) {
    // Reached only after a successful opening, so a file that could not be read is not added. The
    // result is not checked: a list that cannot be stored does not make the opening fail.
    recent_->add(absolute);
    refreshRecentMenu();
  }
  return true;
}

// Needs an open journal. The empty string puts a blank line between the version and the summary.
void JournalWindow::showHeader() {
  const zarven::JournalReader& journal = *opened_->journal;
  MemoHeader->setPlainText((QStringList{opened_->versionText, QString()} + opened_->summaryLines).join(u'\n'));
  GridVariables->setRowCount(static_cast<int>(journal.variableCount()));
  for (std::size_t v = 0; v < journal.variableCount(); ++v) {
    const zarven::Variable& variable = journal.header().variables[v];
    const auto row = static_cast<int>(v);
    // The table owns its items and deletes the one it replaces, so filling it again for another
    // journal leaks nothing.
    GridVariables->setItem(row, 0, new QTableWidgetItem(QString::number(variable.number)));
    GridVariables->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(variable.name)));
    GridVariables->setItem(row, 2, new QTableWidgetItem(typeName(variable.type)));
  }
}

// Three outcomes, each told in the label beside the field: text that is no moment, a journal
// without records, or the record found. A time before the first record leads to the first one.
void JournalWindow::goToTime() {
  const std::optional<zarven::RecordTime> time = parseTypedTime(EdGoTime->text());
  if (!time) {
    StTxtGoTime->setText(
        QStringLiteral("Не дата и время: «%1». Пример: 10.02.2024 08:30:30,000").arg(EdGoTime->text()));
    return;
  }
  const auto row = model_.rowAtOrBefore(*time);
  if (!row) {
    StTxtGoTime->setText(QStringLiteral("В журнале нет записей"));
    return;
  }
  // Rows count from 0 and records from 1. The time shown is the record's own, which may be earlier
  // than the one asked for: with records each 2.5 s, asking for 4.999 s shows 2.500 s.
  StTxtGoTime->setText(
      QStringLiteral("Запись %1, %2").arg(*row + 1).arg(model_.index(*row, kTimeColumn).data().toString()));
  GridRecords->selectRow(*row);
  GridRecords->scrollTo(model_.index(*row, 0), QAbstractItemView::PositionAtCenter);
}

// A list row is also the variable's index, because openJournal() adds the items in the header's
// order. The list must therefore not be sorted. The result is in ascending order.
std::vector<std::size_t> JournalWindow::chosenVariables() const {
  std::vector<std::size_t> chosen;
  for (int row = 0; row < ListVariables->count(); ++row) {
    if (ListVariables->item(row)->checkState() == Qt::Checked) chosen.push_back(static_cast<std::size_t>(row));
  }
  return chosen;
}

// Reads a variable's values on first use and keeps them until choosePlotVariables() lets them go.
// Needs an open journal and an index below its variable count.
const PlotValues& JournalWindow::plotValues(std::size_t variable) {
  if (!plotValues_[variable]) plotValues_[variable].emplace(*opened_->journal, variable);
  return *plotValues_[variable];
}

void JournalWindow::choosePlotVariables(bool keepArrangement) {
  // The strips box can be changed before any journal is open.
  if (!opened_) return;
  const zarven::JournalReader& journal = *opened_->journal;
  const std::vector<std::size_t> chosen = chosenVariables();
  // The values of variables no longer shown are let go; those newly shown
  // are read together, in one pass over the journal.
  std::vector<std::size_t> unread;
  for (std::size_t v = 0; v < plotValues_.size(); ++v) {
    const bool shown = std::find(chosen.begin(), chosen.end(), v) != chosen.end();
    // With 0, 1 and 2 shown and then 0, 1 and 4, the values of 2 are freed, only 4 is read, and 0
    // and 1 are kept.
    if (!shown) plotValues_[v].reset();
    if (shown && !plotValues_[v]) unread.push_back(v);
  }
  std::vector<PlotValues> read = PlotValues::read(journal, unread);
  // Values come back in the order of `unread`, so the same position in both lists means the same
  // variable.
  for (std::size_t i = 0; i < unread.size(); ++i) plotValues_[unread[i]].emplace(std::move(read[i]));
  std::vector<QString> units;
  for (const zarven::Variable& variable : journal.header().variables) {
    // Takes the units of all variables, not just the chosen ones, since arrangeStrips() looks them
    // up by variable index.
    units.push_back(splitUnit(QString::fromStdString(variable.name)).unit);
  }
  const auto arrangement = static_cast<StripArrangement>(CBoxStrips->currentIndex());
  std::vector<std::vector<StripLine>> strips;
  // Counts on across strips, so lines in different strips differ in colour too. With strips {5, 2}
  // and {0, 3} the lines get colours 0, 1, 2 and 3. A colour follows the line's place and not the
  // variable, so unticking an earlier variable shifts the later ones.
  std::size_t colour = 0;
  for (const std::vector<std::size_t>& variables : arrangeStrips(chosen, units, arrangement)) {
    std::vector<StripLine>& lines = strips.emplace_back();
    for (const std::size_t v : variables) {
      const NameAndUnit name = splitUnit(QString::fromStdString(journal.header().variables[v].name));
      // plotValues() finds the values already read above, so asking whether the variable is a
      // state costs no further pass over the journal.
      lines.push_back({v, name.name, name.unit, QColor::fromRgb(stripColour(colour++)), plotValues(v).isState()});
    }
  }
  Chart->setStrips(strips, arrangement == StripArrangement::AllNormalised, keepArrangement);
}

std::pair<double, double> JournalWindow::visibleRange() const { return Chart->visibleRange(); }

void JournalWindow::setVisibleRange(double from, double to) { Chart->setVisibleRange(from, to); }

void JournalWindow::showWholeRange() { Chart->showWholeRange(); }

// Gives zero-based record indexes in journal order for the scope. Needs an open journal, which
// exportRecords() checks first.
std::vector<std::size_t> JournalWindow::recordsOf(ExportScope scope) const {
  const zarven::JournalReader& journal = *opened_->journal;
  switch (scope) {
    case ExportScope::All: {
      std::vector<std::size_t> all(journal.recordCount());
      for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
      return all;
    }
    case ExportScope::VisibleRange: {
      const auto [from, to] = visibleRange();
      // The chart counts in seconds and the timeline in milliseconds, so both ends are converted.
      return timeline_->recordsBetween(from * kMillisecondsPerSecond, to * kMillisecondsPerSecond);
    }
    case ExportScope::SelectedRows: {
      std::vector<std::size_t> rows;
      for (const QModelIndex& row : GridRecords->selectionModel()->selectedRows()) {
        rows.push_back(static_cast<std::size_t>(row.row()));
      }
      // The selection lists rows in no promised order, for instance as they were clicked; sorting
      // puts the export in order of the records.
      std::sort(rows.begin(), rows.end());
      return rows;
    }
  }
  return {};
}

bool JournalWindow::exportRecords(ExportScope scope) {
  if (!opened_) {
    problem(QStringLiteral("Журнал не открыт: экспортировать нечего"), platform::BoxType::Warning);
    return false;
  }
  const std::vector<std::size_t> records = recordsOf(scope);
  // Checked before the user is asked for a file name. The visible range can be empty in a journal
  // that has records, when the chart is zoomed in between two of them.
  if (records.empty()) {
    const QString why = scope == ExportScope::All            ? QStringLiteral("В журнале нет ни одной записи")
                        : scope == ExportScope::SelectedRows ? QStringLiteral("В таблице записей не выделено ни одной строки")
                                                             : QStringLiteral("В видимом на графике времени нет записей");
    problem(why, platform::BoxType::Warning);
    return false;
  }
  const QFileInfo journalFile(path_);
  // Suggests a name beside the journal: "day.1.dat" gives "day.1.csv", because only the last
  // suffix is dropped.
  const auto target = dialogs_->askSaveFileName(
      QStringLiteral("Экспорт записей в CSV"), journalFile.dir().filePath(journalFile.completeBaseName() + QStringLiteral(".csv")));
  if (!target) return false;
  const zarven::ExportOptions options{zarven::ExportFormat::Csv, ActExcel->isChecked()};
  // writeExportFile() supplies the sink and looks after the file, while exportRecords() of zarven
  // only produces the content for it. A failure of either comes back here as one result.
  const auto written = zarven::writeExportFile(*target, [&](const zarven::ExportSink& sink) {
    return zarven::exportRecords(*opened_->journal, records, options, sink);
  });
  if (!written) {
    problem(written.failure().text);
    return false;
  }
  statusBar()->showMessage(QStringLiteral("Записей в %1: %2").arg(*target).arg(records.size()), 10000);
  return true;
}

// The first line names controller and file, the second the visible time. Filling both places in
// one arg() call keeps a "%2" inside a controller's name from being replaced.
QStringList JournalWindow::pictureTitle() const {
  const auto [from, to] = visibleRange();
  const QString controller = opened_ ? QString::fromStdString(opened_->journal->header().controllerName) : QString();
  return {QStringLiteral("%1 — %2").arg(controller, QFileInfo(path_).fileName()),
          QStringLiteral("%1 — %2").arg(momentText(from, numbers_), momentText(to, numbers_))};
}

bool JournalWindow::savePlot() {
  const auto target = plotDialogs_->askSaveFileName(QStringLiteral("Сохранить график"), {});
  if (!target) return false;
  // Each side is raised on its own: a chart of 900 × 1000 is drawn as 1200 × 1000.
  const QSize size(std::max(Chart->width(), kPictureWidth), std::max(Chart->height(), kPictureHeight));
  const QStringList title = pictureTitle();
  QByteArray bytes;
  // The picture is made in memory first, so a failed drawing never touches the target file.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  bool drawn = false;
  // Shared by all formats. The painter is ended here, while the device still exists, because PDF
  // and SVG output is completed only then.
  auto draw = [&](QPaintDevice* device) {
    QCPPainter painter;
    if (!painter.begin(device)) return false;
    painter.setFont(Chart->font());
    Chart->render(painter, size, title);
    return painter.end();
  };
  // The format follows the name's suffix in any letter case, not the filter chosen in the dialog.
  // A name with any other suffix takes the last branch and is written as PNG.
  const QString suffix = QFileInfo(*target).suffix().toLower();
  if (suffix == u"pdf") {
    QPdfWriter writer(&buffer);
    // The page is the picture's size at the screen's resolution, so that
    // texts measured on screen fit where they are drawn.
    writer.setResolution(Chart->logicalDpiX());
    // A point is 1/72 inch: at 96 dots per inch, 1200 pixels are 900 points. Margins are then set
    // to zero, or the drawing area would be smaller than the picture.
    writer.setPageSize(QPageSize(QSizeF(size) * 72.0 / Chart->logicalDpiX(), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    writer.setTitle(title.join(QStringLiteral(", ")));
    writer.setCreator(kCaption);
    drawn = draw(&writer);
#ifdef CTL_JOURNAL_SVG
  } else if (suffix == u"svg") {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    // A view box equal to the size makes one drawing unit one pixel.
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(Chart->logicalDpiX());
    generator.setTitle(title.join(QStringLiteral(", ")));
    drawn = draw(&generator);
#endif
  } else {
    QImage image(size, QImage::Format_RGB32);
    drawn = draw(&image) && image.save(&buffer, "PNG");
  }
  // The PDF writer and SVG generator are out of scope here, so `bytes` holds their whole output.
  // If drawing failed, nothing is written.
  if (!drawn || !saveWhole(*target, bytes)) {
    problem(QStringLiteral("Не могу записать файл \"%1\"").arg(*target));
    return false;
  }
  statusBar()->showMessage(QStringLiteral("График сохранён в %1").arg(*target), 10000);
  return true;
}

// Accepts the drag only if its first item is a local file, so a web link shows as refused before
// it is dropped.
void JournalWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void JournalWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  // Of several files only the first is opened. Whether it is a journal is not tested here;
  // openJournal() reports one it cannot read.
  openJournal(urls.front().toLocalFile());
}

}  // namespace ctljournal
