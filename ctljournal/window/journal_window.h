#pragma once
// ctljournal's window: a journal's header, its records table and the plot
// "График" of chosen variables against time, with CSV export and the plot
// saved as PNG or SVG. Journals open from the command line, File > Open, drag
// and drop and the recent files.
#include <QMainWindow>
#include <memory>
#include <optional>
#include <vector>

#include "ctljournal/core/plot_series.h"
#include "ctljournal/core/recent_files.h"
#include "ctljournal/core/records_model.h"
#include "platform/file_dialogs.h"
#include "platform/message_box.h"
#include "zarven/journal_file.h"

class QAction;
class QComboBox;
class QCustomPlot;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace ctljournal {

struct JournalWindowHost {
  platform::MessageBoxes* boxes = nullptr;
  RecentFiles* recent = nullptr;
  // The journal's open dialog with the export's save dialog, and the plot
  // picture's save dialog; null: the window's own Qt dialogs.
  platform::FileDialogs* dialogs = nullptr;
  platform::FileDialogs* plotDialogs = nullptr;
};

// Which records an export writes.
enum class ExportScope { All, VisibleRange, SelectedRows };

enum class AxisMode { GroupsOfLikeValues = 0, Normalised = 1 };

class JournalWindow final : public QMainWindow {
  Q_OBJECT

 public:
  explicit JournalWindow(const JournalWindowHost& host, QWidget* parent = nullptr);
  ~JournalWindow() override;

  // Opens `path`, replacing the journal shown; a file that is no journal gets
  // a message and leaves what was shown. True when it opened.
  bool openJournal(const QString& path);

  // The export of File menu: asks for the file name, then writes. True when
  // a file was written.
  bool exportRecords(ExportScope scope);
  // Saves the plot as PNG or SVG, by the file name's suffix.
  bool savePlot();

  // The plot's visible time range, in seconds since 1970 as stored.
  std::pair<double, double> visibleRange() const;
  void setVisibleRange(double from, double to);
  void showWholeRange();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  QWidget* buildHeaderPage();
  QWidget* buildRecordsPage();
  QWidget* buildPlotPage();
  void refreshRecentMenu();
  void askAndOpen();
  void goToTime();
  void showHeader();
  void choosePlotVariables();
  void redrawSeries();
  // The chosen variables' points for the visible range and the plot's width.
  void updateSeries();
  void zoomBy(double factor);
  void panBy(double share);
  void showCursor(double seconds);
  std::vector<std::size_t> chosenVariables() const;
  std::vector<std::size_t> recordsOf(ExportScope scope) const;
  void problem(const QString& text, platform::BoxType type = platform::BoxType::Error);

  platform::MessageBoxes& boxes_;
  RecentFiles* recent_;
  std::unique_ptr<platform::FileDialogs> ownDialogs_;
  std::unique_ptr<platform::FileDialogs> ownPlotDialogs_;
  platform::FileDialogs* dialogs_;
  platform::FileDialogs* plotDialogs_;

  std::optional<zarven::OpenedJournal> opened_;
  QString path_;
  std::optional<Timeline> timeline_;
  std::vector<std::optional<PlotValues>> plotValues_;  // per variable, made when first plotted
  RecordsModel model_;

  QTabWidget* PgCtrJournal = nullptr;
  QPlainTextEdit* MemoHeader = nullptr;
  QTableWidget* GridVariables = nullptr;
  QTableView* GridRecords = nullptr;
  QDateTimeEdit* EdGoTime = nullptr;
  QPushButton* BtnGoTime = nullptr;
  QLabel* StTxtCutShort = nullptr;
  QListWidget* ListVariables = nullptr;
  QComboBox* CBoxAxes = nullptr;
  QPushButton* BtnWholeRange = nullptr;
  QCustomPlot* Plot = nullptr;
  QLabel* StTxtCursor = nullptr;
  QLabel* StTxtFile = nullptr;
  QLabel* StTxtRecords = nullptr;
  QMenu* MenuRecent = nullptr;
  QAction* ActExcel = nullptr;
  int seriesColumns_ = 0;  // the plot width the points were made for
};

}  // namespace ctljournal
