// ctljournal's window under the offscreen platform: a journal opened every
// way a user opens one, its table and plot, its export beside ctltool's, and
// a plain message for each file that is no journal.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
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
#include <qcustomplot.h>
#include <sys/stat.h>

#include "ctljournal/window/journal_window.h"
#include "tests/support/accessibility_walk.h"
#include "tests/support/journal_writer.h"
#include "tests/support/scripted_prompts.h"

namespace ctljournal {
namespace {

using testsupport::JournalWriter;

class JournalWindowTest : public ::testing::Test {
 protected:
  JournalWindowTest()
      : recent_(folder_.filePath(QStringLiteral("ctljournal.ini")), folder_.filePath(QStringLiteral("ctljournal.ini"))),
        window_(JournalWindowHost{&boxes_, &recent_, &dialogs_, &plotDialogs_}) {
    window_.resize(1000, 640);
    window_.show();
  }

  QString write(const QString& name, const std::vector<uint8_t>& bytes) const {
    QFile out(folder_.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return out.fileName();
  }
  static QByteArray read(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  template <typename Control>
  Control* control(const char* name) {
    auto* found = window_.findChild<Control*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QStringList rowTexts(int row) {
    QAbstractItemModel* model = control<QTableView>("GridRecords")->model();
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column) texts << model->index(row, column).data().toString();
    return texts;
  }

  QTemporaryDir folder_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::ScriptedFileDialogs dialogs_;
  testsupport::ScriptedFileDialogs plotDialogs_;
  RecentFiles recent_;
  JournalWindow window_;
};

TEST_F(JournalWindowTest, ShowsTheHeaderAndEveryRecordOfAJournalFromTheOpenDialog) {
  dialogs_.name = write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(30000)));
  control<QMenu>("MenuFile")->findChild<QAction*>(QStringLiteral("ActOpen"))->trigger();
  EXPECT_TRUE(boxes_.shown.empty());

  auto* table = control<QTableView>("GridRecords");
  EXPECT_EQ(table->model()->rowCount(), 30000);
  EXPECT_EQ(rowTexts(0), (QStringList{"1", "01.01.2024 00:00:00,000", "-32768", "0", "-2147483648", "0", "0.1"}));
  // 29999 × 2.5 s = 20 h 49 min 57.5 s.
  EXPECT_EQ(rowTexts(29999),
            (QStringList{"30000", "01.01.2024 20:49:57,500", "120", "40000", "-70000", "4000000000", "1e-45"}));
  const QString memo = control<QPlainTextEdit>("MemoHeader")->toPlainText();
  EXPECT_TRUE(memo.startsWith(QStringLiteral("ZRV-4.2\n\nК О Н Т Р О Л Л Е Р:  Котельная №3\n"))) << memo.toStdString();
  EXPECT_TRUE(memo.contains(QStringLiteral("   Число записей                   30000"))) << memo.toStdString();
  auto* variables = control<QTableWidget>("GridVariables");
  ASSERT_EQ(variables->rowCount(), 5);
  EXPECT_EQ(variables->item(4, 0)->text(), QStringLiteral("7"));
  EXPECT_EQ(variables->item(4, 1)->text(), QStringLiteral("Т \"подачи\", °C"));
  EXPECT_EQ(variables->item(4, 2)->text(), QStringLiteral("вещественное 32 бита"));
  EXPECT_FALSE(control<QLabel>("StTxtCutShort")->isVisible());
  EXPECT_EQ(control<QLabel>("StTxtRecords")->text(), QStringLiteral("30000 записей"));
  EXPECT_EQ(recent_.files(), QStringList{*dialogs_.name});
}

TEST_F(JournalWindowTest, ThePlotShowsTheChosenVariablesReducedAndZoomsWithKeysAndWheel) {
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(30000)))));
  control<QTabWidget>("PgCtrJournal")->setCurrentIndex(2);
  auto* plot = control<QCustomPlot>("График");
  EXPECT_EQ(plot->accessibleName(), QStringLiteral("График"));
  plot->replot();
  ASSERT_EQ(plot->graphCount(), 4);
  EXPECT_EQ(plot->graph(0)->name(), QStringLiteral("Давление"));
  EXPECT_TRUE(plot->legend->visible());
  const int width = plot->axisRect()->width();
  for (int g = 0; g < plot->graphCount(); ++g) {
    EXPECT_GT(plot->graph(g)->dataCount(), 0);
    EXPECT_LE(plot->graph(g)->dataCount(), 2 * width + 2) << "at most two points a pixel column";
  }

  // The fifth variable joins; its NaN and infinities stay off the plot.
  auto* list = control<QListWidget>("ListVariables");
  list->item(4)->setCheckState(Qt::Checked);
  ASSERT_EQ(plot->graphCount(), 5);
  EXPECT_GT(plot->graph(4)->dataCount(), 0);

  const auto [from, to] = window_.visibleRange();
  plot->setFocus();
  QTest::keyClick(plot, Qt::Key_Plus);
  const auto [zoomedFrom, zoomedTo] = window_.visibleRange();
  EXPECT_GT(zoomedFrom, from);
  EXPECT_LT(zoomedTo, to);
  QTest::keyClick(plot, Qt::Key_Right);
  EXPECT_GT(window_.visibleRange().first, zoomedFrom);

  const QPointF centre = plot->axisRect()->center();
  QWheelEvent wheel(centre, plot->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  const double before = window_.visibleRange().second - window_.visibleRange().first;
  QApplication::sendEvent(plot, &wheel);
  EXPECT_LT(window_.visibleRange().second - window_.visibleRange().first, before) << "the wheel zooms in";

  QTest::keyClick(plot, Qt::Key_Home);
  EXPECT_EQ(window_.visibleRange(), (std::pair{from, to}));

  plotDialogs_.name = folder_.filePath(QStringLiteral("plot.svg"));
  EXPECT_TRUE(window_.savePlot());
  EXPECT_TRUE(read(*plotDialogs_.name).contains("<svg"));
  plotDialogs_.name = folder_.filePath(QStringLiteral("plot.png"));
  EXPECT_TRUE(window_.savePlot());
  EXPECT_TRUE(read(*plotDialogs_.name).startsWith("\x89PNG"));
}

TEST_F(JournalWindowTest, ExportsAllVisibleOrSelectedRecords) {
  const auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(3000));
  const QString journal = write("j.dat", bytes);
  ASSERT_TRUE(window_.openJournal(journal));

  dialogs_.name = folder_.filePath(QStringLiteral("all.csv"));
  ASSERT_TRUE(window_.exportRecords(ExportScope::All));
#ifdef CTLTOOL_PATH
  QProcess tool;
  tool.start(QStringLiteral(CTLTOOL_PATH), {QStringLiteral("export"), journal, QStringLiteral("-o"),
                                            folder_.filePath(QStringLiteral("tool.csv"))});
  ASSERT_TRUE(tool.waitForFinished(30000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  EXPECT_EQ(read(*dialogs_.name), read(folder_.filePath(QStringLiteral("tool.csv"))))
      << "the window writes the same CSV as ctltool";
#endif
  EXPECT_EQ(read(*dialogs_.name).count("\r\n"), 3001);

  // 00:00:05.000 .. 00:00:10.000 on the plot: records 3 to 5.
  constexpr double kStart = 1704067200.0;
  window_.setVisibleRange(kStart + 5, kStart + 10);
  dialogs_.name = folder_.filePath(QStringLiteral("visible.csv"));
  ASSERT_TRUE(window_.exportRecords(ExportScope::VisibleRange));
  const QList<QByteArray> visible = read(*dialogs_.name).split('\n');
  ASSERT_EQ(visible.size(), 5);
  EXPECT_TRUE(visible[1].startsWith("3,2024-01-01T00:00:05.000,"));
  EXPECT_TRUE(visible[3].startsWith("5,2024-01-01T00:00:10.000,"));

  auto* table = control<QTableView>("GridRecords");
  table->selectRow(2999);
  dialogs_.name = folder_.filePath(QStringLiteral("selected.csv"));
  window_.findChild<QAction*>(QStringLiteral("ActExcel"))->setChecked(true);
  ASSERT_TRUE(window_.exportRecords(ExportScope::SelectedRows));
  const QByteArray selected = read(*dialogs_.name);
  EXPECT_TRUE(selected.startsWith("\xEF\xBB\xBFrecord;time;")) << selected.toStdString();
  EXPECT_TRUE(selected.contains("\r\n3000;2024-01-01T02:04:57.500;120;40000;-70000;4000000000;nan\r\n"))
      << selected.toStdString();

  table->clearSelection();
  EXPECT_FALSE(window_.exportRecords(ExportScope::SelectedRows));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown.back().text, QStringLiteral("В таблице записей не выделено ни одной строки"));
}

TEST_F(JournalWindowTest, GoesToATime) {
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(3000)))));
  auto* edit = control<QDateTimeEdit>("EdGoTime");
  edit->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(1, 0, 1, 0), Qt::UTC));
  QTest::mouseClick(control<QPushButton>("BtnGoTime"), Qt::LeftButton);
  const QModelIndexList rows = control<QTableView>("GridRecords")->selectionModel()->selectedRows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.front().row(), 1440) << "3601 s / 2.5 s: record 1441, stamped 01:00:00";
}

TEST_F(JournalWindowTest, OpensByDragAndDropAndFromTheRecentFiles) {
  const QString first = write("first.dat", JournalWriter::write(testsupport::fiveTypeJournal(5)));
  const QString second = write("second.dat", JournalWriter::write(testsupport::fiveTypeJournal(7)));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(first)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window_, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window_, &drop);
  EXPECT_EQ(control<QTableView>("GridRecords")->model()->rowCount(), 5);

  ASSERT_TRUE(window_.openJournal(second));
  EXPECT_EQ(recent_.files(), (QStringList{second, first}));
  auto* recentMenu = control<QMenu>("MenuRecent");
  auto* entry = recentMenu->findChild<QAction*>(QStringLiteral("ActRecent1"));
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  EXPECT_EQ(control<QTableView>("GridRecords")->model()->rowCount(), 5);
  EXPECT_EQ(recent_.files().front(), first);
}

TEST_F(JournalWindowTest, ACutShortJournalShowsItsWholeRecordsAndSaysHowManyOfHowMany) {
  auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(65535));
  bytes.resize(bytes.size() - 40 * 3 - 11);
  ASSERT_TRUE(window_.openJournal(write("cut.dat", bytes)));
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(control<QTableView>("GridRecords")->model()->rowCount(), 65531);
  EXPECT_TRUE(control<QLabel>("StTxtCutShort")->isVisibleTo(&window_));
  EXPECT_TRUE(control<QLabel>("StTxtCutShort")->text().contains(QStringLiteral("65531 записей из 65535")));
  EXPECT_EQ(control<QLabel>("StTxtRecords")->text(), QStringLiteral("65531 записей из 65535"));
}

TEST_F(JournalWindowTest, WhatIsNoJournalGetsAMessageAndLeavesTheJournalShown) {
  ASSERT_TRUE(window_.openJournal(write("good.dat", JournalWriter::write(testsupport::fiveTypeJournal(12)))));
  auto damaged = JournalWriter::write(testsupport::fiveTypeJournal(3));
  damaged[90] ^= 0x10;
  const QString fifo = folder_.filePath(QStringLiteral("pipe"));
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
    boxes_.shown.clear();
    EXPECT_FALSE(window_.openJournal(c.path));
    ASSERT_EQ(boxes_.shown.size(), 1u) << c.path.toStdString();
    EXPECT_TRUE(boxes_.shown.front().text.contains(c.text)) << boxes_.shown.front().text.toStdString();
    EXPECT_EQ(boxes_.shown.front().type, platform::BoxType::Error);
    EXPECT_EQ(control<QTableView>("GridRecords")->model()->rowCount(), 12);
  }
  EXPECT_EQ(recent_.files().size(), 1);
}

TEST_F(JournalWindowTest, EveryControlHasItsNameAndAnAccessibleNameOrDescription) {
  EXPECT_EQ(testsupport::AccessibilityFindings(&window_), "") << "before a journal is open";
  ASSERT_TRUE(window_.openJournal(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(12)))));
  EXPECT_EQ(testsupport::AccessibilityFindings(&window_), "") << "with a journal open";
  const char* names[] = {"PgCtrJournal",  "MemoHeader", "GridVariables", "GridRecords", "EdGoTime",
                         "BtnGoTime",     "StTxtCutShort", "ListVariables", "CBoxAxes",   "BtnWholeRange",
                         "График",        "StTxtCursor", "StTxtFile",     "StTxtRecords"};
  for (const char* name : names) {
    auto* widget = control<QWidget>(name);
    if (widget == nullptr) continue;
    EXPECT_FALSE(widget->accessibleName().isEmpty() && widget->accessibleDescription().isEmpty()) << name;
  }
  for (QAction* action : control<QMenu>("MenuFile")->actions()) {
    if (!action->isSeparator() && action->menu() == nullptr) {
      EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace ctljournal
