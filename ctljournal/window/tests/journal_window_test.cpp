// ctljournal's window under the offscreen platform: a journal opened every
// way a user opens one, its table and strip chart, its export beside
// ctltool's, and a plain message for each file that is no journal.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <qcustomplot.h>
#include <sys/stat.h>

#include "ctljournal/window/journal_window.h"
#include "ctljournal/window/strip_chart.h"
#include "platform/cp1251.h"
#include "tests/support/accessibility_walk.h"
#include "tests/support/journal_writer.h"
#include "tests/support/scripted_prompts.h"

namespace ctljournal {
namespace {

using testsupport::JournalWriter;

// `count` records one a second from 01.01.2024 of sixteen float variables
// that swing slowly, each around its own level.
testsupport::WrittenJournal sixteenVariables(std::size_t count) {
  testsupport::WrittenJournal written;
  written.controllerNameCp1251 = platform::utf8ToCp1251("Котельная №3");
  for (uint16_t v = 0; v < 16; ++v) {
    // Numbers and names count from 1 while the vector counts from 0, so variables[3] is number 4,
    // named Переменная 4.
    written.variables.push_back(
        {static_cast<uint16_t>(v + 1), 5, platform::utf8ToCp1251("Переменная " + std::to_string(v + 1))});
  }
  for (std::size_t i = 0; i < count; ++i) {
    testsupport::WrittenRecord record;
    // Hours are not carried into the day, so count has to stay within 86400. The longest journal
    // built here, 65535 records, ends at 18:12:14. Record 3725, for example, is stamped 01:02:05.
    record.time = {
        2024, 1, 1, static_cast<uint16_t>(i / 3600), static_cast<uint16_t>(i / 60 % 60), static_cast<uint16_t>(i % 60),
        0};
    for (std::size_t v = 0; v < 16; ++v) {
      // Variable v stays within 1 of 100 × v, so the sixteen bands do not overlap and a value
      // planted by a test stands out: index 5 moves between 499 and 501. The factor v + 1 gives
      // each variable its own period.
      record.values.emplace_back(static_cast<float>(
          100.0 * static_cast<double>(v) + std::sin(static_cast<double>(i) * 0.01 * static_cast<double>(v + 1))));
    }
    written.records.push_back(record);
  }
  return written;
}

// Gives each test a fresh, shown window whose message boxes and file dialogs are scripted objects:
// a test puts the path to be chosen into a dialog's name, acts on the window, then reads
// boxes_.shown to see what the user would have been told. Journals, exports and the recent-files
// ini all live in one temporary folder, so tests share nothing on disk.
class JournalWindowTest : public ::testing::Test {
 protected:
  // Both initialisers lean on members declared earlier: recent_ takes its paths from folder_, and
  // window_ is given pointers to the boxes, the dialogs and recent_. The C locale keeps the
  // expected number texts independent of the machine's settings.
  JournalWindowTest()
      : recent_(folder_.filePath(QStringLiteral("ctljournal.ini")), folder_.filePath(QStringLiteral("ctljournal.ini"))),
        window_(JournalWindowHost{&boxes_, &recent_, &dialogs_, &plotDialogs_, QLocale::c()}) {
    // A fixed size before the first show gives the layout a known width and height. The tests on
    // window size and on strips fitting in the window start from it.
    window_.resize(1000, 640);
    window_.show();
  }

  // Writes bytes under name in the test's folder and returns the full path. The file is closed
  // when the local QFile goes out of scope, so the caller finds it complete. A failed open is
  // reported with EXPECT, because ASSERT cannot be used in a function that returns a value.
  QString write(const QString& name, const std::vector<uint8_t>& bytes) const {
    QFile out(folder_.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return out.fileName();
  }
  // A file that cannot be opened reads as empty, the same as an empty file, so a caller needs a
  // check on the content as well, such as the line count in the export test.
  static QByteArray read(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // Finds a control by its object name and its type together; a right name on another class counts
  // as not found. A miss fails the test and names the control, but the null pointer is still
  // returned.
  template <typename Control>
  Control* control(const char* name) {
    auto* found = window_.findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The plot page shown and laid out, its strips drawn.
  void showChart() {
    // Pages are chosen by position, so index 2 must remain the plot page if tabs are added or
    // moved.
    control<QTabWidget>("PgCtrJournal")->setCurrentIndex(2);
    // Showing the page leaves layout work in the event queue. It has to run before the replot,
    // because the strips' pixel widths, and with them the thinned points and the coordinate
    // conversions, depend on the final layout.
    QApplication::processEvents();
    QApplication::processEvents();
    for (StripView* strip : window_.chart()->strips()) strip->plot()->replot();
  }
  // Looks the strip up by its present place on each call, so the same index can name another strip
  // after a move or a rebuild. An index past the end throws.
  StripView* strip(std::size_t index) { return window_.chart()->strips().at(index); }
  // What a strip draws of its first line: the points, in seconds and values.
  static std::vector<std::pair<double, double>> drawn(StripView* strip, int line = 0) {
    // These are the points handed to the plot after any thinning, not the journal's records. A
    // break in the line appears among them as a point whose value is NaN.
    std::vector<std::pair<double, double>> points;
    const auto data = strip->plot()->graph(line)->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it) points.emplace_back(it->key, it->value);
    return points;
  }
  // A move event carries no button of its own; a button held during a drag goes in buttons, and
  // without it a box could not be drawn. sendEvent delivers at once, so the effect can be checked
  // on the next line.
  static void moveMouse(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }

  // Reads the cells through the model's display data, the text the table shows, so number and date
  // formatting are checked too. Rows count from 0: row 0 holds record 1.
  QStringList rowTexts(int row) {
    QAbstractItemModel* model = control<QTableView>("GridRecords")->model();
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column) texts << model->index(row, column).data().toString();
    return texts;
  }

  // The order of declaration matters. Members are built from top to bottom and destroyed in
  // reverse, so the window goes first, while the boxes, dialogs and recent_ it points to still
  // exist, and the folder is removed last.
  QTemporaryDir folder_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::ScriptedFileDialogs dialogs_;
  testsupport::ScriptedFileDialogs plotDialogs_;
  RecentFiles recent_;
  JournalWindow window_;
};

// Goes the way a user does, through the menu action and the open dialog, and then compares the
// table, the header text, the variable list, the status labels and the recent files with what was
// written.
TEST_F(JournalWindowTest, ShowsTheHeaderAndEveryRecordOfAJournalFromTheOpenDialog) {
  dialogs_.name = write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(30000)));
  control<QMenu>("MenuFile")->findChild<QAction*>(QStringLiteral("ActOpen"))->trigger();
  EXPECT_TRUE(boxes_.shown.empty());

  auto* table = control<QTableView>("GridRecords");
  EXPECT_EQ(table->model()->rowCount(), 30000);
  // The record number and time come first, then the five values. The first two signed ones sit at
  // the lowest 16-bit and 32-bit limits, so a wrong width or sign in reading would show here.
  EXPECT_EQ(rowTexts(0), (QStringList{"1", "01.01.2024 00:00:00.000", "-32768", "0", "-2147483648", "0", "0.1"}));
  // 29999 × 2.5 s = 20 h 49 min 57.5 s.
  EXPECT_EQ(rowTexts(29999),
            (QStringList{"30000", "01.01.2024 20:49:57.500", "120", "40000", "-70000", "4000000000", "1e-45"}));
  const QString memo = control<QPlainTextEdit>("MemoHeader")->toPlainText();
  EXPECT_TRUE(memo.startsWith(QStringLiteral("ZRV-4.2\n\nК О Н Т Р О Л Л Е Р:  Котельная №3\n"))) << memo.toStdString();
  EXPECT_TRUE(memo.contains(QStringLiteral("   Число записей                   30000"))) << memo.toStdString();
  auto* variables = control<QTableWidget>("GridVariables");
  ASSERT_EQ(variables->rowCount(), 5);
  // The fifth row carries number 7, so the column shows the number stored with the variable and
  // not its place in the list.
  EXPECT_EQ(variables->item(4, 0)->text(), QStringLiteral("7"));
  // The list shows the name whole, quotes and unit included; the chart splits the same name into a
  // name and a unit.
  EXPECT_EQ(variables->item(4, 1)->text(), QStringLiteral("Т \"подачи\", °C"));
  EXPECT_EQ(variables->item(4, 2)->text(), QStringLiteral("вещественное 32 бита"));
  EXPECT_FALSE(control<QLabel>("StTxtCutShort")->isVisible());
  EXPECT_EQ(control<QLabel>("StTxtRecords")->text(), QStringLiteral("30000 записей"));
  EXPECT_EQ(recent_.files(), QStringList{*dialogs_.name});
}

// Checks how the strips are drawn, then zooms and pans with keys and wheel, comparing the visible
// range before and after each action.
TEST_F(JournalWindowTest, EachChosenVariableHasAStripUnderOneTimeAxisAndTheKeysAndWheelZoom) {
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(30000)))));
  showChart();
  const std::vector<StripView*> strips = window_.chart()->strips();
  ASSERT_EQ(strips.size(), 5u);
  EXPECT_EQ(strips[0]->lines()[0].name, QStringLiteral("Давление"));
  EXPECT_EQ(strips[4]->lines()[0].name, QStringLiteral("Т \"подачи\""));
  EXPECT_EQ(strips[4]->lines()[0].unit, QStringLiteral("°C"));
  for (StripView* strip : strips) {
    // The bound on points follows the strip's real width. With an axis 800 pixels wide, for
    // example, 30000 records may leave at most 1602 points.
    const int width = strip->plot()->axisRect()->width();
    QCPGraph* graph = strip->plot()->graph(0);
    EXPECT_GT(graph->dataCount(), 0);
    EXPECT_LE(graph->dataCount(), 2 * width + 2) << "at most two points a pixel column";
    EXPECT_EQ(strip->plot()->xAxis->range(), strips[0]->plot()->xAxis->range()) << "one time axis";
    EXPECT_EQ(strip->plot()->axisRect()->left(), strips[0]->plot()->axisRect()->left()) << "their times in step";
  }
  // A variable of a few integer values is a state, drawn as steps.
  EXPECT_EQ(strips[0]->plot()->graph(0)->lineStyle(), QCPGraph::lsStepLeft);
  EXPECT_EQ(strips[4]->plot()->graph(0)->lineStyle(), QCPGraph::lsLine);

  // A variable taken out of the list takes its strip away.
  auto* list = control<QListWidget>("ListVariables");
  // Item 1 is the second variable. The chart follows the check mark at once, with no event
  // processing between the two lines.
  list->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(window_.chart()->strips().size(), 4u);

  // The plot is fetched again because a change in the list can make the strips anew, which would
  // leave the pointers collected above stale.
  QCustomPlot* plot = window_.chart()->strips()[0]->plot();
  const auto [from, to] = window_.visibleRange();
  plot->setFocus();
  QTest::keyClick(plot, Qt::Key_Plus);
  const auto [zoomedFrom, zoomedTo] = window_.visibleRange();
  // Zooming with the key moves both ends inwards, so the start grows and the end shrinks.
  EXPECT_GT(zoomedFrom, from);
  EXPECT_LT(zoomedTo, to);
  QTest::keyClick(plot, Qt::Key_Right);
  EXPECT_GT(window_.visibleRange().first, zoomedFrom);

  const QPointF centre = plot->axisRect()->center();
  // An angle of 120 is one notch of an ordinary wheel, turned away from the user. The event is
  // aimed at the centre of the axis area, not at the margins where the labels are.
  QWheelEvent wheel(centre, plot->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  const double before = window_.visibleRange().second - window_.visibleRange().first;
  QApplication::sendEvent(plot, &wheel);
  EXPECT_LT(window_.visibleRange().second - window_.visibleRange().first, before) << "the wheel zooms in";

  QTest::keyClick(plot, Qt::Key_Home);
  // The comparison is exact: Home has to restore the very same ends, whatever zooms and pans came
  // before.
  EXPECT_EQ(window_.visibleRange(), (std::pair{from, to}));
}

// Exports the same journal in the three scopes, setting the dialog's answer before each call, and
// checks the files by their bytes.
TEST_F(JournalWindowTest, ExportsAllVisibleOrSelectedRecords) {
  const auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(3000));
  const QString journal = write("j.dat", bytes);
  ASSERT_TRUE(window_.openJournal(journal));

  dialogs_.name = folder_.filePath(QStringLiteral("all.csv"));
  ASSERT_TRUE(window_.exportRecords(ExportScope::All));
#ifdef CTLTOOL_PATH
  QProcess tool;
  // The tool runs on the same journal file with its default format, while the window's Excel
  // action has not yet been checked here, so the two outputs are comparable byte for byte.
  tool.start(QStringLiteral(CTLTOOL_PATH), {QStringLiteral("export"), journal, QStringLiteral("-o"),
                                            folder_.filePath(QStringLiteral("tool.csv"))});
  ASSERT_TRUE(tool.waitForFinished(30000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  EXPECT_EQ(read(*dialogs_.name), read(folder_.filePath(QStringLiteral("tool.csv"))))
      << "the window writes the same CSV as ctltool";
#endif
  // 3000 records and one heading line, each ended by CR LF. The count also rules out a match
  // between two empty reads above.
  EXPECT_EQ(read(*dialogs_.name).count("\r\n"), 3001);

  // 00:00:05.000 .. 00:00:10.000 on the plot: records 3 to 5.
  constexpr double kStart = 1704067200.0;
  // The plot's time axis is in Unix seconds, with the journal's clock time taken as UTC, so kStart
  // is the first record's midnight. At 2.5 s a record, 5 s is index 2 and 10 s is index 4; both
  // ends are included.
  window_.setVisibleRange(kStart + 5, kStart + 10);
  dialogs_.name = folder_.filePath(QStringLiteral("visible.csv"));
  ASSERT_TRUE(window_.exportRecords(ExportScope::VisibleRange));
  const QList<QByteArray> visible = read(*dialogs_.name).split('\n');
  // The heading, three records and the empty piece that split leaves after the last line end.
  ASSERT_EQ(visible.size(), 5);
  EXPECT_TRUE(visible[1].startsWith("3,2024-01-01T00:00:05.000,"));
  EXPECT_TRUE(visible[3].startsWith("5,2024-01-01T00:00:10.000,"));

  auto* table = control<QTableView>("GridRecords");
  // Row 2999 is record 3000, stamped 2999 × 2.5 = 7497.5 s after midnight, which is 02:04:57.500.
  table->selectRow(2999);
  dialogs_.name = folder_.filePath(QStringLiteral("selected.csv"));
  // The Excel form begins with a UTF-8 byte order mark, has a Russian heading and separates fields
  // with semicolons. The action stays checked for the exports after it.
  window_.findChild<QAction*>(QStringLiteral("ActExcel"))->setChecked(true);
  ASSERT_TRUE(window_.exportRecords(ExportScope::SelectedRows));
  const QByteArray selected = read(*dialogs_.name);
  EXPECT_TRUE(selected.startsWith("\xEF\xBB\xBF\xD0\x97\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C;")) << "Запись;";
  EXPECT_TRUE(selected.contains("\r\n3000;2024-01-01T02:04:57.500;120;40000;-70000;4000000000;nan\r\n"))
      << selected.toStdString();

  // With nothing selected the export returns false and explains itself. One box in total also
  // proves that the three exports before it raised none.
  table->clearSelection();
  EXPECT_FALSE(window_.exportRecords(ExportScope::SelectedRows));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown.back().text, QStringLiteral("В таблице записей не выделено ни одной строки"));
}

// A whole date and time, typed or pasted, lands on the last record at or
// before it; what names no moment says so and moves nothing.
TEST_F(JournalWindowTest, ATypedDateAndTimeLandsOnItsRecord) {
  // From 01.01.2024 00:00:00.000, 2.5 s apart.
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(3000)))));
  auto* edit = control<QLineEdit>("EdGoTime");
  auto* table = control<QTableView>("GridRecords");
  struct Case {
    QString typed;
    int row;
  };
  // A moment is rounded down to a record: 60 s / 2.5 s is exactly row 24, while 59.999 s gives
  // 23.9996 and so row 23. Comma and point both separate milliseconds, the ISO form with T is
  // taken, and a date alone means its midnight. The last case leaves row 0 selected, which the
  // check after the loop relies on.
  const Case cases[] = {
      {QStringLiteral("01.01.2024 01:00:01"), 1440},  // 3601 s / 2.5 s: record 1441, stamped 01:00:00
      {QStringLiteral("01.01.2024 00:01:00,000"), 24},
      {QStringLiteral("01.01.2024 00:00:59,999"), 23},
      {QStringLiteral("2024-01-01T00:00:02.500"), 1},
      {QStringLiteral("01.01.2024 02:04:57,500"), 2999},
      {QStringLiteral("01.01.2024"), 0},
  };
  for (const Case& c : cases) {
    // Typed keys are added to what the field holds, so the previous case has to be cleared first.
    edit->clear();
    QTest::keyClicks(edit, c.typed);
    QTest::keyClick(edit, Qt::Key_Return);
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1) << c.typed.toStdString();
    EXPECT_EQ(rows.front().row(), c.row) << c.typed.toStdString();
  }
  edit->clear();
  // February has no 30th day, so this is well formed and still names no moment. It is sent with
  // the button, where the cases above used Return.
  QTest::keyClicks(edit, QStringLiteral("30.02.2024 08:30"));
  QTest::mouseClick(control<QPushButton>("BtnGoTime"), Qt::LeftButton);
  EXPECT_EQ(table->selectionModel()->selectedRows().front().row(), 0) << "nothing moves";
  EXPECT_TRUE(control<QLabel>("StTxtGoTime")->text().startsWith(QStringLiteral("Не дата и время")));
  // The refusal is written in the label beside the field; no message box interrupts the user.
  EXPECT_TRUE(boxes_.shown.empty());
}

// The tracker's texts are cut to their room: moving over every strip never
// changes the window's size.
TEST_F(JournalWindowTest, TheWindowKeepsItsSizeWhileTheMouseMovesOverEveryStrip) {
  testsupport::WrittenJournal written = sixteenVariables(2000);
  // The unit is split from the name at the comma, and the long name gives the tracker a text that
  // has to be cut.
  written.variables[3].nameCp1251 = platform::utf8ToCp1251("Очень длинное имя переменной, мм");
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(written))));
  showChart();
  ASSERT_EQ(window_.chart()->strips().size(), 16u);
  const QSize size = window_.size();
  for (StripView* strip : window_.chart()->strips()) {
    QCustomPlot* plot = strip->plot();
    // The sweep covers the plot's whole width in steps of 7 pixels, margins included, so the
    // tracker's texts change many times over each strip.
    for (int x = 0; x < plot->width(); x += 7) moveMouse(plot, QPoint(x, plot->height() / 2));
    QApplication::processEvents();
    // Checked after the events are processed, because a label that asks for more room resizes the
    // window only when the layout runs.
    EXPECT_EQ(window_.size(), size);
    EXPECT_FALSE(strip->valueTexts().front().isEmpty()) << "each strip reads its value";
  }
  EXPECT_EQ(window_.size(), size);
  // A minimum width above the present one would force the window to grow at a later layout, even
  // if it has kept its size so far.
  EXPECT_EQ(window_.minimumSizeHint().width() <= size.width(), true);
  EXPECT_TRUE(window_.chart()->trackerTexts().front().startsWith(QStringLiteral("Запись ")));
}

// Sixteen variables are sixteen strips of sixteen colours, all in the default window.
TEST_F(JournalWindowTest, SixteenVariablesAreSixteenStripsOfTheirOwnColour) {
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(sixteenVariables(100)))));
  showChart();
  const std::vector<StripView*> strips = window_.chart()->strips();
  ASSERT_EQ(strips.size(), 16u);
  // A set drops repeated colours, so sixteen entries at the end mean that no two strips share one.
  QSet<QRgb> colours;
  for (StripView* strip : strips) {
    colours.insert(strip->lines()[0].colour.rgb());
    EXPECT_GT(strip->plot()->height(), 0) << "no strip is squeezed out";
    // Asks whether the strip would be seen when the window is, so the result does not depend on
    // the state of the desktop.
    EXPECT_TRUE(strip->isVisibleTo(&window_));
  }
  EXPECT_EQ(colours.size(), 16);
}

// One record's spike among 65535 is in the drawn series at full range.
TEST_F(JournalWindowTest, ASingleRecordsSpikeIsDrawnAtFullRange) {
  testsupport::WrittenJournal written = sixteenVariables(65535);
  // The variable otherwise stays between 499 and 501. The number 9999 is exact as a float, so it
  // can be compared with == after widening to double.
  written.records[31337].values[5] = 9999.0f;
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(written))));
  showChart();
  const auto points = drawn(strip(5));
  // The bound proves that the series was thinned, and the next check that thinning kept the spike.
  // Picking one record out of so many would pass the first and could miss the second.
  EXPECT_LE(points.size(), 2u * static_cast<std::size_t>(strip(5)->plot()->axisRect()->width()) + 2);
  EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const auto& p) { return p.second == 9999.0; }));
  EXPECT_GE(strip(5)->plot()->yAxis->range().upper, 9999.0) << "its strip's Y reaches it";
}

// A gap in the records breaks the line; the tracker in the gap says that
// the record it reads is far.
TEST_F(JournalWindowTest, AGapBreaksTheLineAndTheTrackerSaysSo) {
  testsupport::WrittenJournal written = sixteenVariables(2000);
  // Element 2 of the time is the day. Record 999 stays at 00:16:39 on 1 January and record 1000
  // moves to 00:16:40 on 3 January, so times still ascend, with one gap of two days and a second.
  for (std::size_t i = 1000; i < written.records.size(); ++i) written.records[i].time[2] = 3;  // two days on
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(written))));
  showChart();
  for (StripView* strip : window_.chart()->strips()) {
    const auto points = drawn(strip);
    // One gap puts exactly one NaN point into each line; NaN is what makes the plot lift its pen.
    EXPECT_EQ(std::count_if(points.begin(), points.end(), [](const auto& p) { return std::isnan(p.second); }), 1);
  }
  QCustomPlot* plot = strip(0)->plot();
  // Converting a time to a pixel uses the geometry of the last layout, so the plot is drawn again
  // first.
  plot->replot();
  const int middle =
      static_cast<int>(plot->xAxis->coordToPixel((window_.visibleRange().first + window_.visibleRange().second) / 2));
  // The records span 174799 s, so the middle lies about a day from the nearest record on either
  // side, well inside the gap.
  moveMouse(plot, QPoint(middle, plot->height() / 2));
  const QStringList texts = window_.chart()->trackerTexts();
  EXPECT_TRUE(texts[2].startsWith(QStringLiteral("Разрыв: запись "))) << texts.join(u'|').toStdString();
  // 500 s after the start is halfway through the thousand records before the gap. At this zoom a
  // pixel covers more than 174 s, so they take up only a few pixels, and the middle of them leaves
  // room for rounding.
  moveMouse(plot, QPoint(static_cast<int>(plot->xAxis->coordToPixel(1704067200.0 + 500)), plot->height() / 2));
  EXPECT_TRUE(window_.chart()->trackerTexts()[0].endsWith(QStringLiteral(" из 2000")));
  EXPECT_TRUE(window_.chart()->trackerTexts()[2].isEmpty());
}

// Each strip's Y follows the visible time; a box drawn zooms in time for all
// and in value for its own strip, which then keeps its range; Backspace goes back.
TEST_F(JournalWindowTest, TheStripsYRangesFollowAZoomAndABoxZooms) {
  testsupport::WrittenJournal written = sixteenVariables(3000);
  // The value equals the record's index, and records are a second apart, so the expected Y range
  // can be read straight off the visible seconds.
  for (std::size_t i = 0; i < written.records.size(); ++i) written.records[i].values[2] = static_cast<float>(i);
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(written))));
  showChart();
  const QCPRange whole = strip(2)->plot()->yAxis->range();
  EXPECT_LE(whole.lower, 0);
  EXPECT_GE(whole.upper, 2999);
  // Records 1000..1500: values 1000..1500.
  constexpr double kStart = 1704067200.0;
  window_.setVisibleRange(kStart + 1000, kStart + 1500);
  const QCPRange followed = strip(2)->plot()->yAxis->range();
  // The range has to hold 1000 to 1500 and may add a margin of at most 50, a tenth of the span, at
  // either end.
  EXPECT_GE(followed.lower, 950);
  EXPECT_LE(followed.lower, 1000);
  EXPECT_GE(followed.upper, 1500);
  EXPECT_LE(followed.upper, 1550);

  strip(3)->setYLocked(true);
  // Taken after locking and before the time changes, so it is the range that the lock has to
  // preserve.
  const QCPRange locked = strip(3)->plot()->yAxis->range();
  window_.setVisibleRange(kStart + 2000, kStart + 2100);
  EXPECT_EQ(strip(3)->plot()->yAxis->range(), locked) << "a locked strip keeps its Y";
  EXPECT_GE(strip(2)->plot()->yAxis->range().lower, 1900);

  QCustomPlot* plot = strip(2)->plot();
  // The box is placed by pixels, so the axis area must already match the new range.
  plot->replot();
  const QRect area = plot->axisRect()->rect();
  // The box runs from a quarter to a half of the width. Over 2000 to 2100 s that is 2000 + 25 =
  // 2025 to 2000 + 50 = 2050. The 2 pixels at top and bottom keep both corners inside the axis
  // area.
  const QPoint from(area.left() + area.width() / 4, area.top() + 2);
  const QPoint to(area.left() + area.width() / 2, area.bottom() - 2);
  QTest::mousePress(plot, Qt::LeftButton, {}, from);
  // The left button has to be reported as held during the move, or the plot would see a hover and
  // not a drag.
  moveMouse(plot, to, Qt::LeftButton);
  QTest::mouseRelease(plot, Qt::LeftButton, {}, to);
  const auto [boxFrom, boxTo] = window_.visibleRange();
  EXPECT_NEAR(boxFrom, kStart + 2025, 2);
  EXPECT_NEAR(boxTo, kStart + 2050, 2);
  EXPECT_TRUE(strip(2)->yLocked());
  EXPECT_EQ(strip(0)->plot()->xAxis->range().lower, boxFrom) << "every strip shows the box's time";

  // Ranges are kept as a history: Backspace undoes the box, and a further step back returns to the
  // range set before 2000 to 2100. Ranges set from code are therefore remembered too.
  QTest::keyClick(plot, Qt::Key_Backspace);
  EXPECT_EQ(window_.visibleRange(), (std::pair{kStart + 2000, kStart + 2100}));
  EXPECT_TRUE(window_.chart()->zoomBack());
  EXPECT_EQ(window_.visibleRange(), (std::pair{kStart + 1000, kStart + 1500}));
}

// Moves, folds and locks strips, rebuilds them through the variable list, and then goes through
// the other two ways of sharing strips.
TEST_F(JournalWindowTest, StripsFoldMoveAndShareByUnit) {
  testsupport::WrittenJournal written = sixteenVariables(100);
  written.variables[0].nameCp1251 = platform::utf8ToCp1251("Т подачи, °C");
  written.variables[1].nameCp1251 = platform::utf8ToCp1251("Давление, бар");
  written.variables[2].nameCp1251 = platform::utf8ToCp1251("Т обратки, °C");
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(written))));
  showChart();
  StripView* first = strip(0);
  first->findChild<QAction*>(QStringLiteral("ActStripDown"))->trigger();
  // The moved strip is the same object in second place, so variable 1 is now on top and variable 0
  // below it.
  EXPECT_EQ(strip(1), first);
  first->setFolded(true);
  QApplication::processEvents();
  EXPECT_FALSE(first->plot()->isVisible());
  EXPECT_LT(first->height(), strip(0)->height());
  // Choosing another variable keeps the strips' places, folds and locked Y;
  // the new strip comes last.
  strip(3)->setYLocked(true);
  strip(3)->setValueRange(-7, 7);
  // This pointer is kept only to be compared by address; after the rebuild below it must not be
  // followed.
  StripView* third = strip(3);
  // The order is noted as variable indexes, since strip pointers do not last through a change in
  // the list.
  const std::vector<std::size_t> before{strip(0)->lines()[0].variable, strip(1)->lines()[0].variable};
  // Variable 9 is taken out and put back. The other strips keep their places, and it returns at
  // the end, as strip 15.
  control<QListWidget>("ListVariables")->item(9)->setCheckState(Qt::Unchecked);
  control<QListWidget>("ListVariables")->item(9)->setCheckState(Qt::Checked);
  EXPECT_NE(strip(3), third) << "made anew";
  EXPECT_EQ(strip(0)->lines()[0].variable, before[0]);
  EXPECT_EQ(strip(1)->lines()[0].variable, before[1]);
  EXPECT_TRUE(strip(1)->folded());
  EXPECT_TRUE(strip(3)->yLocked());
  EXPECT_EQ(strip(3)->plot()->yAxis->range(), QCPRange(-7, 7));
  EXPECT_EQ(strip(15)->lines()[0].variable, 9u);
  strip(1)->setFolded(false);

  control<QComboBox>("CBoxStrips")->setCurrentIndex(1);
  // Two variables in °C share one strip, the one in бар has its own, and the thirteen without a
  // unit keep one each: 1 + 1 + 13 = 15.
  ASSERT_EQ(window_.chart()->strips().size(), 15u);
  EXPECT_EQ(strip(0)->lines().size(), 2u) << "°C shares a strip";
  EXPECT_EQ(strip(0)->lines()[1].name, QStringLiteral("Т обратки"));
  control<QComboBox>("CBoxStrips")->setCurrentIndex(2);
  ASSERT_EQ(window_.chart()->strips().size(), 1u);
  EXPECT_EQ(strip(0)->plot()->graphCount(), 16);
  // With all lines on one strip, each is scaled to 0 to 1, and the axis leaves 0.05 free at both
  // ends.
  EXPECT_EQ(strip(0)->plot()->yAxis->range(), QCPRange(-0.05, 1.05)) << "normalised";
}

// A picture of the chart carries its title: the controller, the file and
// the time shown.
TEST_F(JournalWindowTest, PicturesOfTheChartCarryTheirTitle) {
  ASSERT_TRUE(window_.openJournal(write("boiler.dat", JournalWriter::write(sixteenVariables(600)))));
  showChart();
  constexpr double kStart = 1704067200.0;
  window_.setVisibleRange(kStart + 60, kStart + 120);
  // Pictures use their own dialog object, apart from the one for journals and exports. The three
  // saves differ only in the file name, so its extension chooses the format.
  plotDialogs_.name = folder_.filePath(QStringLiteral("chart.png"));
  ASSERT_TRUE(window_.savePlot());
  QImage png;
  ASSERT_TRUE(png.load(*plotDialogs_.name, "PNG"));
  // The picture may be larger than the chart on screen but not narrower.
  EXPECT_GE(png.width(), window_.chart()->width());
  plotDialogs_.name = folder_.filePath(QStringLiteral("chart.pdf"));
  ASSERT_TRUE(window_.savePlot());
  const QByteArray pdf = read(*plotDialogs_.name);
  EXPECT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(8).toStdString();
#ifdef CTL_JOURNAL_SVG
  plotDialogs_.name = folder_.filePath(QStringLiteral("chart.svg"));
  ASSERT_TRUE(window_.savePlot());
  const QString svg = QString::fromUtf8(read(*plotDialogs_.name));
  // SVG keeps its text readable, so the title, the visible time and the last variable's name can
  // be searched for directly.
  EXPECT_TRUE(svg.contains(QStringLiteral("Котельная №3 — boiler.dat")));
  EXPECT_TRUE(svg.contains(QStringLiteral("01.01.2024 00:01:00.000 — 01.01.2024 00:02:00.000")));
  EXPECT_TRUE(svg.contains(QStringLiteral("Переменная 16")));
#endif
  EXPECT_TRUE(boxes_.shown.empty());
}

// The two journals have 5 and 7 records, so the row count alone tells which one is shown.
TEST_F(JournalWindowTest, OpensByDragAndDropAndFromTheRecentFiles) {
  const QString first = write("first.dat", JournalWriter::write(testsupport::fiveTypeJournal(5)));
  const QString second = write("second.dat", JournalWriter::write(testsupport::fiveTypeJournal(7)));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(first)});
  // Under a real drag, Qt delivers the drop only if the enter event was accepted, so that is
  // checked before the drop is sent by hand.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window_, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window_, &drop);
  EXPECT_EQ(control<QTableView>("GridRecords")->model()->rowCount(), 5);

  ASSERT_TRUE(window_.openJournal(second));
  // The latest file comes first, so first.dat, opened by the drop, now stands second.
  EXPECT_EQ(recent_.files(), (QStringList{second, first}));
  auto* recentMenu = control<QMenu>("MenuRecent");
  // The actions are numbered from 0, so ActRecent1 is the second entry, first.dat. Opening it
  // moves it to the front and does not list it twice.
  auto* entry = recentMenu->findChild<QAction*>(QStringLiteral("ActRecent1"));
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  EXPECT_EQ(control<QTableView>("GridRecords")->model()->rowCount(), 5);
  EXPECT_EQ(recent_.files().front(), first);
}

// A journal that ends too early still opens without a message box; the shortfall is told in the
// labels.
TEST_F(JournalWindowTest, ACutShortJournalShowsItsWholeRecordsAndSaysHowManyOfHowMany) {
  auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(65535));
  // Three whole records of 40 bytes and 11 bytes of a fourth are cut off. The broken fourth does
  // not count, so 65535 - 4 = 65531 remain.
  bytes.resize(bytes.size() - 40 * 3 - 11);
  ASSERT_TRUE(window_.openJournal(write("cut.dat", bytes)));
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(control<QTableView>("GridRecords")->model()->rowCount(), 65531);
  EXPECT_TRUE(control<QLabel>("StTxtCutShort")->isVisibleTo(&window_));
  EXPECT_TRUE(control<QLabel>("StTxtCutShort")->text().contains(QStringLiteral("65531 записей из 65535")));
  EXPECT_EQ(control<QLabel>("StTxtRecords")->text(), QStringLiteral("65531 записей из 65535"));
}

// Opens a sound journal first, then checks that each refusal raises one error box and leaves that
// journal's 12 rows and the recent list as they were.
TEST_F(JournalWindowTest, WhatIsNoJournalGetsAMessageAndLeavesTheJournalShown) {
  ASSERT_TRUE(window_.openJournal(write("good.dat", JournalWriter::write(testsupport::fiveTypeJournal(12)))));
  auto damaged = JournalWriter::write(testsupport::fiveTypeJournal(3));
  // One flipped bit inside the header is enough to break its checksum; the length of the file is
  // unchanged.
  damaged[90] ^= 0x10;
  const QString fifo = folder_.filePath(QStringLiteral("pipe"));
  // Opening a pipe for reading waits until something writes to it, so the window has to see what
  // kind of file it is beforehand, or this test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder")));
  struct Case {
    QString path;
    QString text;
  };
  const Case cases[] = {
      {write("damaged.dat", damaged), QStringLiteral("Заголовок журнала повреждён (не сходится контрольная сумма)")},
      {write("empty.dat", {}), QStringLiteral("Заголовка журнала нет (0 байт)")},
      {folder_.filePath(QStringLiteral("folder")), QStringLiteral("папка, а не файл журнала")},
      {fifo, QStringLiteral("не обычный файл")},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the count of one below belongs to this file alone.
    boxes_.shown.clear();
    EXPECT_FALSE(window_.openJournal(c.path));
    ASSERT_EQ(boxes_.shown.size(), 1u) << c.path.toStdString();
    EXPECT_TRUE(boxes_.shown.front().text.contains(c.text)) << boxes_.shown.front().text.toStdString();
    EXPECT_EQ(boxes_.shown.front().type, platform::BoxType::Error);
    EXPECT_EQ(control<QTableView>("GridRecords")->model()->rowCount(), 12);
  }
  // Only good.dat is listed: a file that fails to open must not enter the recent files.
  EXPECT_EQ(recent_.files().size(), 1);
}

TEST_F(JournalWindowTest, EveryControlHasItsNameAndAnAccessibleNameOrDescription) {
  // An empty string means no findings. The walk is repeated after a journal is opened, because the
  // strips do not exist before that.
  EXPECT_EQ(testsupport::AccessibilityFindings(&window_), "") << "before a journal is open";
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(12)))));
  EXPECT_EQ(testsupport::AccessibilityFindings(&window_), "") << "with a journal open";
  const char* names[] = {"PgCtrJournal", "MemoHeader",    "GridVariables", "GridRecords", "EdGoTime",
                         "BtnGoTime",    "StTxtCutShort", "ListVariables", "CBoxStrips",  "BtnWholeRange",
                         "BtnZoomBack",  "PlotStrip",     "PlotTimeAxis",  "StTxtFile",   "StTxtRecords"};
  for (const char* name : names) {
    auto* widget = control<QWidget>(name);
    // The lookup has already failed the test; skipping here lets the remaining names be checked.
    if (widget == nullptr) continue;
    EXPECT_FALSE(widget->accessibleName().isEmpty() && widget->accessibleDescription().isEmpty()) << name;
  }
  for (QAction* action : control<QMenu>("MenuFile")->actions()) {
    // Separators do nothing, and an entry that opens a submenu only leads to other actions, so
    // neither needs a tool tip.
    if (!action->isSeparator() && action->menu() == nullptr) {
      EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace ctljournal
