#pragma once
// ctljournal's window: a journal's header, its records table and the chart
// "График" of chosen variables against time, a strip each under one time
// axis, with CSV export and the chart saved as a picture (PNG, PDF, and SVG
// where built with Qt SVG). Journals open from the command line, File > Open,
// drag and drop and the recent files.
#include <QLocale>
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
class QLabel;
class QLineEdit;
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
  // The locale of the numbers and times shown: the user's own.
  QLocale numbers = QLocale::system();
};

class StripChart;

// Which records an export writes.
enum class ExportScope { All, VisibleRange, SelectedRows };

// Strips of more variables than this are a click away: each variable beyond
// it is chosen in the list.
inline constexpr std::size_t kStripsAtOpening = 16;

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
  // Saves the chart as a picture, PNG, PDF or SVG by the file name's suffix,
  // titled with the controller, the file and the time shown.
  bool savePlot();

  // The chart's visible time range, in seconds since 1970 as stored.
  std::pair<double, double> visibleRange() const;
  void setVisibleRange(double from, double to);
  void showWholeRange();
  StripChart* chart() const { return Chart; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildMenus();
  QWidget* buildHeaderPage();
  QWidget* buildRecordsPage();
  QWidget* buildPlotPage();
  void refreshRecentMenu();
  void askAndOpen();
  void goToTime();
  void showHeader();
  // The strips of the variables chosen in the list, arranged as the box says;
  // `keepArrangement`: the strips already shown keep their place and state.
  void choosePlotVariables(bool keepArrangement);
  const PlotValues& plotValues(std::size_t variable);
  std::vector<std::size_t> chosenVariables() const;
  QStringList pictureTitle() const;
  std::vector<std::size_t> recordsOf(ExportScope scope) const;
  void problem(const QString& text, platform::BoxType type = platform::BoxType::Error);

  platform::MessageBoxes& boxes_;
  RecentFiles* recent_;
  QLocale numbers_;
  std::unique_ptr<platform::FileDialogs> ownDialogs_;
  std::unique_ptr<platform::FileDialogs> ownPlotDialogs_;
  platform::FileDialogs* dialogs_;
  platform::FileDialogs* plotDialogs_;

  std::optional<zarven::OpenedJournal> opened_;
  QString path_;
  std::optional<Timeline> timeline_;
  // Per variable, made when first plotted and dropped when no longer plotted.
  std::vector<std::optional<PlotValues>> plotValues_;
  RecordsModel model_;

  QTabWidget* PgCtrJournal = nullptr;
  QPlainTextEdit* MemoHeader = nullptr;
  QTableWidget* GridVariables = nullptr;
  QTableView* GridRecords = nullptr;
  QLineEdit* EdGoTime = nullptr;
  QPushButton* BtnGoTime = nullptr;
  QLabel* StTxtGoTime = nullptr;
  QLabel* StTxtCutShort = nullptr;
  QListWidget* ListVariables = nullptr;
  QComboBox* CBoxStrips = nullptr;
  QPushButton* BtnWholeRange = nullptr;
  QPushButton* BtnZoomBack = nullptr;
  StripChart* Chart = nullptr;
  QLabel* StTxtFile = nullptr;
  QLabel* StTxtRecords = nullptr;
  QMenu* MenuRecent = nullptr;
  QAction* ActExcel = nullptr;
};

}  // namespace ctljournal
