#include "ctljournal/window/journal_window.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <qcustomplot.h>

#include "platform/output_file.h"
#include "widgets/controls.h"
#include "widgets/glyphs.h"
#include "widgets/qt_file_dialogs.h"

namespace ctljournal {
namespace {

const QString kCaption = QStringLiteral("ctljournal");
// The plot's x is in seconds, as its date-time ticker counts; the timeline in milliseconds.
constexpr double kMillisecondsPerSecond = 1000.0;
// One key press pans by this share of the visible range, or zooms by this factor.
constexpr double kPanShare = 0.1;
constexpr double kZoomFactor = 1.25;

// The time of a record whose stamp is no date: shown as stored, in red.
class NoDateDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(RecordsModel::TimeIsNoDateRole).toBool()) {
      option->palette.setColor(QPalette::Text, QColor(200, 0, 0));
      option->font.setItalic(true);
    }
  }
};

QFileDialog* fileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode, const QString& filter,
                        const QString& suffix) {
  auto* dialog = widgets::named(new QFileDialog(parent), name);
  dialog->setAcceptMode(mode);
  dialog->setNameFilter(filter);
  dialog->setDefaultSuffix(suffix);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  return dialog;
}

// A moment of the time stamps as the plot counts it, for the go-to field.
zarven::RecordTime recordTimeOf(const QDateTime& moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  return zarven::RecordTime{static_cast<uint16_t>(d.year()), static_cast<uint8_t>(d.month()),
                            static_cast<uint8_t>(d.day()),   static_cast<uint8_t>(t.hour()),
                            static_cast<uint8_t>(t.minute()), static_cast<uint8_t>(t.second()),
                            static_cast<uint16_t>(t.msec())};
}

// Writes `bytes` to `path` whole.
bool saveWhole(const QString& path, const QByteArray& bytes) {
  return platform::WriteWholeFile(path, bytes, platform::Replacing::Allowed).ok();
}

}  // namespace

JournalWindow::JournalWindow(const JournalWindowHost& host, QWidget* parent)
    : QMainWindow(parent), boxes_(*host.boxes), recent_(host.recent) {
  setObjectName(QStringLiteral("FrmJournal"));
  setWindowTitle(kCaption);
  setWindowIcon(widgets::programIcon(widgets::ProgramIcon::Journal));
  resize(1000, 640);
  setAcceptDrops(true);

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
    ownPlotDialogs_ = std::make_unique<widgets::QtFileDialogs>(
        fileDialog(this, "SaveDialogPlot", QFileDialog::AcceptSave,
                   QStringLiteral("Рисунок PNG (*.png);;Рисунок SVG (*.svg)"), QStringLiteral("png")),
        nullptr);
    plotDialogs_ = ownPlotDialogs_.get();
  }

  PgCtrJournal = widgets::named(new QTabWidget(this), "PgCtrJournal", QStringLiteral("Заголовок, записи и график"));
  PgCtrJournal->setAccessibleName(QStringLiteral("Журнал"));
  PgCtrJournal->addTab(buildHeaderPage(), QStringLiteral("Заголовок"));
  PgCtrJournal->addTab(buildRecordsPage(), QStringLiteral("Записи"));
  PgCtrJournal->addTab(buildPlotPage(), QStringLiteral("График"));
  PgCtrJournal->setCurrentIndex(1);
  setCentralWidget(PgCtrJournal);

  StTxtFile = widgets::named(new QLabel(this), "StTxtFile", QStringLiteral("Открытый журнал"));
  StTxtFile->setTextFormat(Qt::PlainText);
  StTxtRecords = widgets::named(new QLabel(this), "StTxtRecords", QStringLiteral("Число записей журнала"));
  statusBar()->addWidget(StTxtFile, 1);
  statusBar()->addPermanentWidget(StTxtRecords);
  buildMenus();
}

JournalWindow::~JournalWindow() {
  // The views go before the model and the journal they show.
  GridRecords->setModel(nullptr);
}

void JournalWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
  file->setObjectName(QStringLiteral("MenuFile"));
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
  ActExcel->setCheckable(true);
  file->addSeparator();
  connect(action(file, "ActSavePlot", QStringLiteral("Сохранить &график…"),
                 QStringLiteral("Сохранить график рисунком PNG или SVG")),
          &QAction::triggered, this, &JournalWindow::savePlot);
  file->addSeparator();
  QAction* quit = action(file, "ActExit", QStringLiteral("В&ыход"), QStringLiteral("Закрыть программу"));
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  refreshRecentMenu();
}

QWidget* JournalWindow::buildHeaderPage() {
  auto* page = widgets::named(new QWidget(this), "TbHeader");
  auto* layout = new QVBoxLayout(page);
  MemoHeader = widgets::named(new QPlainTextEdit(page), "MemoHeader",
                              QStringLiteral("Сводка заголовка журнала, как на вкладке «Информация» ctlaccess"));
  MemoHeader->setAccessibleName(QStringLiteral("Сводка заголовка"));
  MemoHeader->setReadOnly(true);
  MemoHeader->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoHeader->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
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
  StTxtCutShort->hide();

  auto* goRow = new QHBoxLayout;
  auto* goLabel = new QLabel(QStringLiteral("Перейти ко времени:"), page);
  EdGoTime = widgets::named(new QDateTimeEdit(page), "EdGoTime",
                            QStringLiteral("Время, к записи которого перейти: последней записи не позже его"));
  EdGoTime->setAccessibleName(QStringLiteral("Время для перехода"));
  EdGoTime->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss,zzz"));
  EdGoTime->setTimeSpec(Qt::UTC);
  goLabel->setBuddy(EdGoTime);
  BtnGoTime = widgets::pushButton(page, "BtnGoTime", QStringLiteral("Перейти"),
                                  QStringLiteral("Выделить последнюю запись не позже заданного времени"));
  connect(BtnGoTime, &QPushButton::clicked, this, &JournalWindow::goToTime);
  connect(EdGoTime, &QAbstractSpinBox::editingFinished, this, &JournalWindow::goToTime);
  goRow->addWidget(goLabel);
  goRow->addWidget(EdGoTime);
  goRow->addWidget(BtnGoTime);
  goRow->addStretch(1);

  GridRecords = widgets::named(new QTableView(page), "GridRecords",
                               QStringLiteral("Записи журнала: номер, время и значения переменных"));
  GridRecords->setAccessibleName(QStringLiteral("Записи"));
  GridRecords->setModel(&model_);
  GridRecords->setItemDelegateForColumn(kTimeColumn, new NoDateDelegate(GridRecords));
  GridRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridRecords->setSelectionMode(QAbstractItemView::ExtendedSelection);
  GridRecords->verticalHeader()->hide();
  // Fixed row heights: scrolling never measures rows.
  GridRecords->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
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
  auto* side = new QVBoxLayout;
  ListVariables = widgets::named(new QListWidget(page), "ListVariables",
                                 QStringLiteral("Переменные, показанные на графике"));
  ListVariables->setAccessibleName(QStringLiteral("Переменные графика"));
  ListVariables->setMaximumWidth(240);
  connect(ListVariables, &QListWidget::itemChanged, this, &JournalWindow::choosePlotVariables);
  CBoxAxes = widgets::named(new QComboBox(page), "CBoxAxes",
                            QStringLiteral("Своя ось у каждой группы схожих значений, или все значения в долях их размаха"));
  CBoxAxes->setAccessibleName(QStringLiteral("Оси графика"));
  CBoxAxes->addItems({QStringLiteral("Оси по группам значений"), QStringLiteral("Нормированные значения (0…1)")});
  CBoxAxes->setMaximumWidth(240);
  connect(CBoxAxes, &QComboBox::currentIndexChanged, this, &JournalWindow::choosePlotVariables);
  BtnWholeRange = widgets::pushButton(page, "BtnWholeRange", QStringLiteral("Весь журнал"),
                                      QStringLiteral("Показать на графике всё время журнала (клавиша Home)"));
  connect(BtnWholeRange, &QPushButton::clicked, this, &JournalWindow::showWholeRange);
  side->addWidget(ListVariables, 1);
  side->addWidget(CBoxAxes);
  side->addWidget(BtnWholeRange);

  auto* right = new QVBoxLayout;
  Plot = new QCustomPlot(page);
  Plot->setObjectName(QStringLiteral("График"));
  Plot->setAccessibleName(QStringLiteral("График"));
  const QString plotHint = QStringLiteral(
      "Выбранные переменные во времени. Колесо мыши и клавиши +/− меняют масштаб, перетаскивание и стрелки сдвигают, "
      "Home показывает весь журнал");
  Plot->setToolTip(plotHint);
  Plot->setAccessibleDescription(plotHint);
  Plot->setFocusPolicy(Qt::StrongFocus);
  Plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  Plot->axisRect()->setRangeDrag(Qt::Horizontal);
  Plot->axisRect()->setRangeZoom(Qt::Horizontal);
  auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
  ticker->setDateTimeSpec(Qt::UTC);
  ticker->setDateTimeFormat(QStringLiteral("dd.MM.yy\nHH:mm:ss"));
  Plot->xAxis->setTicker(ticker);
  Plot->legend->setVisible(true);
  Plot->installEventFilter(this);
  connect(Plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &JournalWindow::redrawSeries);
  // The plot's width is known once laid out: a new width needs new points.
  connect(Plot, &QCustomPlot::afterLayout, this, [this] {
    if (Plot->axisRect()->width() != seriesColumns_) updateSeries();
  });
  connect(Plot, &QCustomPlot::mouseMove, this,
          [this](QMouseEvent* event) { showCursor(Plot->xAxis->pixelToCoord(event->position().x())); });
  StTxtCursor = widgets::sunkenText(page, "StTxtCursor", QStringLiteral("Время и значения под указателем мыши"));
  StTxtCursor->setTextFormat(Qt::PlainText);
  right->addWidget(Plot, 1);
  right->addWidget(StTxtCursor);

  layout->addLayout(side);
  layout->addLayout(right, 1);
  return page;
}

void JournalWindow::refreshRecentMenu() {
  MenuRecent->clear();
  const QStringList files = recent_ != nullptr ? recent_->files() : QStringList();
  for (qsizetype i = 0; i < files.size(); ++i) {
    QAction* entry = MenuRecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
    entry->setObjectName(QStringLiteral("ActRecent%1").arg(i));
    entry->setToolTip(QStringLiteral("Открыть %1").arg(files[i]));
    connect(entry, &QAction::triggered, this, [this, file = files[i]] { openJournal(file); });
  }
  MenuRecent->setEnabled(!files.isEmpty());
}

void JournalWindow::askAndOpen() {
  const auto name = dialogs_->askOpenFileName(QStringLiteral("Открыть журнал"), path_);
  if (name) openJournal(*name);
}

void JournalWindow::problem(const QString& text, platform::BoxType type) { boxes_.show(text, kCaption, type); }

bool JournalWindow::openJournal(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  zarven::OpenedJournal opened = zarven::openJournalFile(absolute);
  if (!opened.journal) {
    problem(opened.problem);
    return false;
  }
  model_.setJournal(nullptr);
  opened_ = std::move(opened);
  path_ = absolute;
  const zarven::JournalReader& journal = *opened_->journal;
  timeline_.emplace(journal);
  plotValues_.assign(journal.variableCount(), std::nullopt);
  model_.setJournal(&journal);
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
  if (const auto span = timeline_->span()) {
    EdGoTime->setDateTime(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(span->first), Qt::UTC));
  }
  showHeader();

  {
    const QSignalBlocker blocker(ListVariables);
    ListVariables->clear();
    for (std::size_t v = 0; v < journal.variableCount(); ++v) {
      const zarven::Variable& variable = journal.header().variables[v];
      auto* item = new QListWidgetItem(QString::fromStdString(variable.name), ListVariables);
      item->setToolTip(QStringLiteral("Переменная %1, %2").arg(variable.number).arg(typeName(variable.type)));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // The first few are shown at once; more are a click away.
      item->setCheckState(v < 4 ? Qt::Checked : Qt::Unchecked);
    }
  }
  choosePlotVariables();
  showWholeRange();

  if (recent_ != nullptr) {
    recent_->add(absolute);
    refreshRecentMenu();
  }
  return true;
}

void JournalWindow::showHeader() {
  const zarven::JournalReader& journal = *opened_->journal;
  MemoHeader->setPlainText((QStringList{opened_->versionText, QString()} + opened_->summaryLines).join(u'\n'));
  GridVariables->setRowCount(static_cast<int>(journal.variableCount()));
  for (std::size_t v = 0; v < journal.variableCount(); ++v) {
    const zarven::Variable& variable = journal.header().variables[v];
    const auto row = static_cast<int>(v);
    GridVariables->setItem(row, 0, new QTableWidgetItem(QString::number(variable.number)));
    GridVariables->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(variable.name)));
    GridVariables->setItem(row, 2, new QTableWidgetItem(typeName(variable.type)));
  }
}

void JournalWindow::goToTime() {
  const auto row = model_.rowAtOrBefore(recordTimeOf(EdGoTime->dateTime()));
  if (!row) return;
  GridRecords->selectRow(*row);
  GridRecords->scrollTo(model_.index(*row, 0), QAbstractItemView::PositionAtCenter);
}

std::vector<std::size_t> JournalWindow::chosenVariables() const {
  std::vector<std::size_t> chosen;
  for (int row = 0; row < ListVariables->count(); ++row) {
    if (ListVariables->item(row)->checkState() == Qt::Checked) chosen.push_back(static_cast<std::size_t>(row));
  }
  return chosen;
}

// Builds the graphs and their axes for the chosen variables, then their points.
void JournalWindow::choosePlotVariables() {
  Plot->clearGraphs();
  for (QCPAxis* extra : Plot->axisRect()->axes(QCPAxis::atLeft)) {
    if (extra != Plot->yAxis) Plot->axisRect()->removeAxis(extra);
  }
  if (!opened_) return;
  const zarven::JournalReader& journal = *opened_->journal;
  const std::vector<std::size_t> chosen = chosenVariables();
  std::vector<std::optional<ValueRange>> chosenRanges;
  for (const std::size_t v : chosen) {
    if (!plotValues_[v]) plotValues_[v].emplace(journal, v);
    chosenRanges.push_back(plotValues_[v]->range());
  }
  const bool normalised = CBoxAxes->currentIndex() == static_cast<int>(AxisMode::Normalised);
  const std::vector<int> groups = normalised ? std::vector<int>(chosen.size(), 0) : axisGroups(chosenRanges);
  std::vector<QCPAxis*> axes{Plot->yAxis};
  static const QColor kColours[] = {QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44),
                                    QColor(255, 127, 14), QColor(148, 103, 189), QColor(140, 86, 75),
                                    QColor(227, 119, 194), QColor(23, 190, 207)};
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    while (axes.size() <= static_cast<std::size_t>(groups[i])) axes.push_back(Plot->axisRect()->addAxis(QCPAxis::atLeft));
    QCPAxis* axis = axes[static_cast<std::size_t>(groups[i])];
    QCPGraph* graph = Plot->addGraph(Plot->xAxis, axis);
    graph->setName(QString::fromStdString(journal.header().variables[chosen[i]].name));
    // One pixel wide: Qt draws such lines on a fast path; wider ones are
    // filled as polygons, which a series of min/max zigzags makes slow.
    graph->setPen(QPen(kColours[i % std::size(kColours)], 1));
    // A column's smallest and largest value make a vertical stroke: sharp
    // and cheap without antialiasing.
    graph->setAntialiased(false);
  }
  // Each axis is set from its own variables alone.
  for (std::size_t a = 0; a < axes.size(); ++a) {
    std::optional<QCPRange> span;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const auto& range = chosenRanges[i];
      if (static_cast<std::size_t>(groups[i]) != a || !range) continue;
      const double margin = std::max((range->max - range->min) * 0.05, 0.5);
      const QCPRange own(range->min - margin, range->max + margin);
      span = span ? QCPRange(std::min(span->lower, own.lower), std::max(span->upper, own.upper)) : own;
    }
    axes[a]->setRange(normalised ? QCPRange(-0.05, 1.05) : span.value_or(QCPRange(0, 1)));
    axes[a]->setVisible(true);
    // Each axis names its variables, so that the reader knows which scale is whose.
    QStringList names;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (static_cast<std::size_t>(groups[i]) == a) names << Plot->graph(static_cast<int>(i))->name();
    }
    axes[a]->setLabel(normalised ? QStringLiteral("доля размаха") : names.join(QStringLiteral(", ")));
  }
  redrawSeries();
}

void JournalWindow::redrawSeries() {
  updateSeries();
  Plot->replot(QCustomPlot::rpQueuedReplot);
}

void JournalWindow::updateSeries() {
  seriesColumns_ = std::max(1, Plot->axisRect()->width());
  if (!opened_ || !timeline_) return;
  const std::vector<std::size_t> chosen = chosenVariables();
  const bool normalised = CBoxAxes->currentIndex() == static_cast<int>(AxisMode::Normalised);
  const QCPRange range = Plot->xAxis->range();
  for (std::size_t i = 0; i < chosen.size() && static_cast<int>(i) < Plot->graphCount(); ++i) {
    if (!plotValues_[chosen[i]]) continue;
    const SeriesPoints points =
        decimatedSeries(*timeline_, *plotValues_[chosen[i]], range.lower * kMillisecondsPerSecond,
                        range.upper * kMillisecondsPerSecond, seriesColumns_, normalised);
    QList<double> seconds = points.x;
    for (double& x : seconds) x /= kMillisecondsPerSecond;
    Plot->graph(static_cast<int>(i))->setData(seconds, points.y, true);
  }
}

std::pair<double, double> JournalWindow::visibleRange() const {
  return {Plot->xAxis->range().lower, Plot->xAxis->range().upper};
}

void JournalWindow::setVisibleRange(double from, double to) { Plot->xAxis->setRange(from, to); }

void JournalWindow::showWholeRange() {
  const auto span = timeline_ ? timeline_->span() : std::nullopt;
  if (!span) {
    redrawSeries();
    return;
  }
  // A journal of one moment still gets a second to show.
  const double from = span->first / kMillisecondsPerSecond;
  const double to = std::max(span->second / kMillisecondsPerSecond, from + 1);
  const double margin = (to - from) * 0.01;
  setVisibleRange(from - margin, to + margin);
  redrawSeries();
}

void JournalWindow::zoomBy(double factor) {
  const QCPRange range = Plot->xAxis->range();
  const double centre = range.center();
  const double half = range.size() / 2 / factor;
  setVisibleRange(centre - half, centre + half);
}

void JournalWindow::panBy(double share) {
  const QCPRange range = Plot->xAxis->range();
  setVisibleRange(range.lower + range.size() * share, range.upper + range.size() * share);
}

void JournalWindow::showCursor(double seconds) {
  if (!opened_ || !timeline_) return;
  StTxtCursor->setText(cursorReadout(*opened_->journal, *timeline_, seconds * kMillisecondsPerSecond, chosenVariables()));
}

bool JournalWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Plot && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Plus:
      case Qt::Key_Equal: zoomBy(kZoomFactor); return true;
      case Qt::Key_Minus: zoomBy(1 / kZoomFactor); return true;
      case Qt::Key_Left: panBy(-kPanShare); return true;
      case Qt::Key_Right: panBy(kPanShare); return true;
      case Qt::Key_Home: showWholeRange(); return true;
      default: break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

std::vector<std::size_t> JournalWindow::recordsOf(ExportScope scope) const {
  const zarven::JournalReader& journal = *opened_->journal;
  switch (scope) {
    case ExportScope::All: return zarven::allRecords(journal);
    case ExportScope::VisibleRange: {
      const auto [from, to] = visibleRange();
      return timeline_->recordsBetween(from * kMillisecondsPerSecond, to * kMillisecondsPerSecond);
    }
    case ExportScope::SelectedRows: {
      std::vector<std::size_t> rows;
      for (const QModelIndex& row : GridRecords->selectionModel()->selectedRows()) {
        rows.push_back(static_cast<std::size_t>(row.row()));
      }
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
  if (records.empty()) {
    const QString why = scope == ExportScope::All            ? QStringLiteral("В журнале нет ни одной записи")
                        : scope == ExportScope::SelectedRows ? QStringLiteral("В таблице записей не выделено ни одной строки")
                                                             : QStringLiteral("В видимом на графике времени нет записей");
    problem(why, platform::BoxType::Warning);
    return false;
  }
  const QFileInfo journalFile(path_);
  const auto target = dialogs_->askSaveFileName(
      QStringLiteral("Экспорт записей в CSV"), journalFile.dir().filePath(journalFile.completeBaseName() + QStringLiteral(".csv")));
  if (!target) return false;
  const auto written = zarven::writeExportFile(*target, *opened_->journal, records,
                                               {zarven::ExportFormat::Csv, ActExcel->isChecked()});
  if (!written) {
    problem(written.failure().text);
    return false;
  }
  statusBar()->showMessage(QStringLiteral("Записей в %1: %2").arg(*target).arg(records.size()), 10000);
  return true;
}

bool JournalWindow::savePlot() {
  const auto target = plotDialogs_->askSaveFileName(QStringLiteral("Сохранить график"), {});
  if (!target) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  bool drawn = false;
  if (target->endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(Plot->size());
    generator.setViewBox(Plot->rect());
    generator.setTitle(windowTitle());
    QCPPainter painter;
    drawn = painter.begin(&generator);
    if (drawn) {
      Plot->toPainter(&painter, Plot->width(), Plot->height());
      painter.end();
    }
  } else {
    drawn = Plot->toPixmap().save(&buffer, "PNG");
  }
  if (!drawn || !saveWhole(*target, bytes)) {
    problem(QStringLiteral("Не могу записать файл \"%1\"").arg(*target));
    return false;
  }
  statusBar()->showMessage(QStringLiteral("График сохранён в %1").arg(*target), 10000);
  return true;
}

void JournalWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void JournalWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  openJournal(urls.front().toLocalFile());
}

}  // namespace ctljournal
