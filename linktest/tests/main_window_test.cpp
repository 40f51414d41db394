#include "linktest/window/main_window.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "platform/fixed_pitch_font.h"
#include "tests/support/accessibility_walk.h"
#include "tests/support/control_caption.h"
#include "tests/support/scripted_prompts.h"

namespace {

using linktest::TFrmMain;

// A program folder with linktest and, when asked, a stand-in link library that
// logs its calls.
class LinktestWindowTest : public ::testing::Test {
 protected:
  // A value inherited from the shell is removed, so that the test's own folder is the one in
  // effect.
  void SetUp() override { ::unsetenv("ZRV_DIR"); }

  // Must come before the window is built, because the constructor loads the library. QFile::copy
  // does not overwrite, so one test can place one library.
  void placeLinkLibrary(const char* library = STAND_IN_LINK_FULL) {
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(library), folder_.filePath(QStringLiteral("zrvCLNK.so"))));
  }
  // Just the path of the program is formed; no linktest file is put in the folder. The host keeps
  // a pointer to boxes_, which outlives the windows because they are locals of the test bodies.
  linktest::MainWindowHost host() {
    return {platform::ProgramLocation::fromPath(folder_.filePath(QStringLiteral("linktest"))), &boxes_};
  }

  // Looks the log up in the library the window itself loaded, so it reads that copy's calls. They
  // come as one string, such as "isOpen(1);close(1);".
  static std::string calls(const TFrmMain& window) {
    auto* read = reinterpret_cast<const char* (*)()>(::dlsym(window.library().handle, "stand_in_calls"));
    return read == nullptr ? std::string() : std::string(read());
  }
  static void clearCalls(const TFrmMain& window) {
    reinterpret_cast<void (*)()>(::dlsym(window.library().handle, "stand_in_clear_calls"))();
  }

  QTemporaryDir folder_;
  testsupport::ScriptedMessageBoxes boxes_;
};

// No library is placed here, so loading fails in the constructor. The window object still exists,
// but started() is false and it must stay hidden.
TEST_F(LinktestWindowTest, WithoutTheLinkLibraryOneBoxIsShownAndTheProgramEnds) {
  TFrmMain window(host());
  EXPECT_FALSE(window.started());
  EXPECT_EQ(window.library().handle, nullptr);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("linktest: Загрузка DLL - \"zrvCLNK.so\""));
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("ОШИБКА вышла!\n\n Не смог найти библиотеку(DLL).\n"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(LinktestWindowTest, BindsOnlyItsSixFunctions) {
  // This stand-in lacks _zrvCL_fSetEvent, which linktest never calls.
  placeLinkLibrary(STAND_IN_LINK_NO_SET_EVENT);
  TFrmMain window(host());
  EXPECT_TRUE(window.started());
  EXPECT_TRUE(boxes_.shown.empty());
  // Functions linktest does not use are left null instead of being looked up, so a library that
  // lacks one of them still loads without a box.
  EXPECT_EQ(window.library().functions.init, nullptr);
  EXPECT_EQ(window.library().functions.setEvent, nullptr);
  EXPECT_NE(window.library().functions.request, nullptr);
}

TEST_F(LinktestWindowTest, AFreshStartOpensNothingAndShowsTheStartValues) {
  placeLinkLibrary();
  TFrmMain window(host());
  ASSERT_TRUE(window.started());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("FrmMain"));
  EXPECT_EQ(window.StTxtComName->text(), QStringLiteral(" COM2"));
  EXPECT_EQ(window.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
  EXPECT_EQ(window.EdIDNet->text(), QStringLiteral("33"));
  EXPECT_EQ(window.EdNumBytes->text(), QStringLiteral("128"));
  EXPECT_EQ(window.EdNVar->text(), QStringLiteral("0"));
  EXPECT_TRUE(window.SBtnComSet->isEnabled());
  EXPECT_FALSE(window.SBtnRead->isEnabled());
  EXPECT_EQ(window.StTxtStae->text(), QString());
  // A closed port has the colour of a button behind its name; an open one has that of an input
  // field.
  EXPECT_EQ(window.StTxtComName->palette().color(QPalette::Window), window.palette().color(QPalette::Button));
  // Queries of the open state are removed however many there were. Whatever remains would be a
  // call with an effect on the port or a dialog.
  EXPECT_EQ(QString::fromStdString(calls(window)).remove(QStringLiteral("isOpen(1);")), QString())
      << "only the open state is asked at start";
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(LinktestWindowTest, OpenClosesFirstAndAFailedOpenShowsTheLibrarysText) {
  placeLinkLibrary();
  TFrmMain window(host());
  // Building the window already asks for the open state. Clearing the log here lets the expected
  // string begin with the click.
  clearCalls(window);
  window.SBtnComOpenClose->click();
  // The state is asked first, to tell opening from closing. The port is then closed before it is
  // opened, and the state is asked again at the end, so the buttons follow the library even when
  // the open fails.
  EXPECT_EQ(calls(window), "isOpen(1);close(1);open(1);isOpen(1);");
  ASSERT_EQ(boxes_.shown.size(), 1u);
  // The box and the status line carry the same library text in different dress: the box starts
  // without a blank and ends in a line break, the status starts with a blank and names the
  // operation.
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("[COM2] Заглушка: ошибка -2\n"));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("linktest v1.0"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
  EXPECT_EQ(window.StTxtStae->text(), QStringLiteral(" [COM2] Открыть: Заглушка: ошибка -2"));
  EXPECT_EQ(window.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
  EXPECT_FALSE(window.SBtnRead->isEnabled());
}

TEST_F(LinktestWindowTest, ThePortChooserClosesTheOldPortAndLeavesThePrefix) {
  placeLinkLibrary();
  TFrmMain window(host());
  clearCalls(window);
  window.BtBtnSelCom->click();
  // The first argument picks the dialog, 1 being the port choice, and the second is the current
  // port. The close follows the dialog, and the state query after it brings the controls up to
  // date.
  EXPECT_EQ(calls(window), "dlgSetup(1,1);close(1);isOpen(1);");
  EXPECT_EQ(window.StTxtStae->text(), QStringLiteral(" [COM2] "));
}

TEST_F(LinktestWindowTest, StatisticsAndSettingsLeaveTheStatusLine) {
  placeLinkLibrary();
  TFrmMain window(host());
  clearCalls(window);
  window.SBtnComStat->click();
  window.SBtnComSet->click();
  // Dialog 2 is the statistics and dialog 0 the settings. Neither is followed by a close or a
  // state query, and the status text stays empty.
  EXPECT_EQ(calls(window), "dlgSetup(2,1);dlgSetup(0,1);");
  EXPECT_EQ(window.StTxtStae->text(), QString());
}

TEST_F(LinktestWindowTest, AKeystrokeThatSpoilsTheNumberIsUndoneAtOnce) {
  placeLinkLibrary();
  TFrmMain window(host());
  window.show();

  window.EdIDNet->selectAll();
  // Validation runs on each keystroke, so the intermediate texts 2 and 25 must be acceptable too.
  QTest::keyClicks(window.EdIDNet, QStringLiteral("255"));
  EXPECT_EQ(window.EdIDNet->text(), QStringLiteral("255"));
  QTest::keyClick(window.EdIDNet, Qt::Key_End);
  // Another 0 would make 2550, which does not fit the network number, so the text returns to 255.
  QTest::keyClick(window.EdIDNet, Qt::Key_0);
  EXPECT_EQ(window.EdIDNet->text(), QStringLiteral("255"));
  window.EdIDNet->selectAll();
  // Deleting the selection would leave an empty field, which is not a number. The last good text
  // comes back, and the stored state still agrees with it.
  QTest::keyClick(window.EdIDNet, Qt::Key_Backspace);
  EXPECT_EQ(window.EdIDNet->text(), QStringLiteral("255"));
  EXPECT_EQ(window.test()->state().netNumber, 255);

  window.EdNVar->selectAll();
  QTest::keyClick(window.EdNVar, Qt::Key_Backspace);
  EXPECT_EQ(window.EdNVar->text(), QStringLiteral("0"));
  // 12345 is within 0..65535, but the sixth digit would make 123456 and is refused. The digits
  // before it stay.
  QTest::keyClicks(window.EdNVar, QStringLiteral("123456"));
  EXPECT_EQ(window.EdNVar->text(), QStringLiteral("12345"));
  QTest::keyClicks(window.EdNVar, QStringLiteral("x"));
  EXPECT_EQ(window.EdNVar->text(), QStringLiteral("12345"));
  EXPECT_EQ(window.test()->state().startVariable, 12345);

  window.EdNumBytes->selectAll();
  // 102 is accepted on the way, and the final 5 would make 1025, one above the limit of 1024.
  QTest::keyClicks(window.EdNumBytes, QStringLiteral("1025"));
  EXPECT_EQ(window.EdNumBytes->text(), QStringLiteral("102"));
  // Text set from code reaches the state as typed text does, and the limit itself is still
  // allowed.
  window.EdNumBytes->setText(QStringLiteral("1024"));
  EXPECT_EQ(window.test()->state().byteCount, 1024);
}

// Null and empty differ for the caption: null skips the check, while "" demands that the control
// has no caption.
struct ControlCase {
  const char* name;
  const char* caption;  // null: none to check
  const char* hint;     // null: none
};

// Lets a failure message name the control instead of printing the struct's raw bytes.
std::ostream& operator<<(std::ostream& out, const ControlCase& c) { return out << c.name; }

class LinktestWindowControls : public LinktestWindowTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(LinktestWindowControls, ExistWithTheirCaptionHintAndDescription) {
  placeLinkLibrary();
  TFrmMain window(host());
  const ControlCase& c = GetParam();
  // Controls are found by object name, so renaming one in the window breaks its row in the table
  // below.
  auto* widget = window.findChild<QWidget*>(QString::fromLatin1(c.name));
  ASSERT_NE(widget, nullptr) << c.name;
  if (c.caption != nullptr) {
    EXPECT_EQ(testsupport::captionOf(widget), QString::fromUtf8(c.caption));
  }
  if (c.hint != nullptr) {
    EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.hint));
    // The hint must reach a screen reader as well as the mouse pointer, so the same text is
    // expected in both places.
    EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(c.hint));
  }
  // The condition looks at the text on the real button, so it applies to a picture-only button
  // whatever its table row says.
  if (auto* button = qobject_cast<QToolButton*>(widget); button != nullptr && button->text().isEmpty()) {
    EXPECT_FALSE(button->accessibleName().isEmpty()) << "a picture-only button is named";
  }
  const bool container = qobject_cast<QTabWidget*>(widget) != nullptr || widget == window.PnlSetCom ||
                         widget == window.PnlWork || widget == window.PgTst1;
  // Containers are exempt because they just group other controls. Everything else needs a
  // description even where the table gives no hint.
  if (!container) {
    EXPECT_FALSE(widget->accessibleDescription().isEmpty()) << c.name;
  }
}

// For the input fields the caption column holds the start value, such as 33 for EdIDNet.
INSTANTIATE_TEST_SUITE_P(
    All, LinktestWindowControls,
    ::testing::Values(ControlCase{"PnlSetCom", nullptr, nullptr}, ControlCase{"StTxtComName", " COM2", nullptr},
                      ControlCase{"BtBtnSelCom", "", nullptr}, ControlCase{"SBtnComOpenClose", "Открыть", nullptr},
                      ControlCase{"SBtnComStat", "Статистика", nullptr},
                      ControlCase{"SBtnComSet", "Настройка", nullptr}, ControlCase{"Label1", "ID", nullptr},
                      ControlCase{"EdIDNet", "33", "Сетевой номер контроллера"},
                      ControlCase{"EdNumBytes", "128", "Число байт для чтения/записи"},
                      ControlCase{"StTxtStae", "", nullptr}, ControlCase{"PnlWork", nullptr, nullptr},
                      ControlCase{"PgCtrlTst", nullptr, nullptr}, ControlCase{"PgTst1", nullptr, nullptr},
                      ControlCase{"LblNVar", "№", nullptr},
                      ControlCase{"EdNVar", "0", "N стартовой переменной  (0..65535)"},
                      ControlCase{"SBtnRead", "ЧТЕНИЕ", nullptr}, ControlCase{"StrGridRes", nullptr, nullptr}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(LinktestWindowTest, TheReadPageHoldsTheGridWithItsHeadersAndFourEmptyRows) {
  placeLinkLibrary();
  TFrmMain window(host());
  ASSERT_EQ(window.PgCtrlTst->count(), 1);
  EXPECT_EQ(window.PgCtrlTst->tabText(0), QStringLiteral("Тест чтения"));

  const QAbstractItemModel* model = window.StrGridRes->model();
  ASSERT_NE(model, nullptr);
  // The model counts four rows and four columns because the header row and the number column are
  // served as headers. The grid's own Cell() still reaches them, as the corner cell below shows.
  EXPECT_EQ(model->rowCount(), 4);
  EXPECT_EQ(model->columnCount(), 4);
  QStringList headers;
  for (int column = 0; column < 4; ++column) headers << model->headerData(column, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"Float->DOUBLE", "uLONG", "BITS", "HEX"}));
  EXPECT_EQ(window.test()->grid().Cell(0, 0), QStringLiteral(" N пп : N пер"));
  EXPECT_EQ(window.StrGridRes->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(window.StrGridRes->verticalHeader()->defaultSectionSize(), 22);

  // The cells are padded with blanks to line up, which works just with a font that gives these
  // characters equal widths. The sample joins the header texts with the characters used for
  // numbers.
  EXPECT_TRUE(platform::DrawsEqualAdvances(window.StrGridRes->font(), headers.join(QString()) + window.test()->grid().Cell(0, 0) +
                                                                          QStringLiteral("0123456789ABCDEF-.e+")))
      << QFontInfo(window.StrGridRes->font()).family().toStdString();
  // Widths are multiples of the size the font really got, not the size asked for. At 10 points the
  // number column would be 140 pixels wide and BITS 380.
  const int points = QFontInfo(window.StrGridRes->font()).pointSize();
  EXPECT_EQ(window.StrGridRes->verticalHeader()->width(), points * 14);
  const int widths[] = {15, 12, 38, 10};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(window.StrGridRes->horizontalHeader()->sectionSize(column), points * widths[column]) << column;
  }
}

TEST_F(LinktestWindowTest, TheHeaderRowIsAsHighAsTheOthersAndClicksOnHeadersSelectNothing) {
  placeLinkLibrary();
  TFrmMain window(host());
  // The window is shown so that the headers are laid out before their heights and positions are
  // read.
  window.show();
  QTableView* grid = window.StrGridRes;
  QHeaderView* columns = grid->horizontalHeader();
  QHeaderView* rows = grid->verticalHeader();
  EXPECT_EQ(columns->height(), 22);
  EXPECT_EQ(rows->sectionSize(0), 22);

  // The offset of 5 lands inside section 1, and 10 is within the height of 22 checked above.
  QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, QPoint(columns->sectionViewportPosition(1) + 5, 10));
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(10, rows->sectionViewportPosition(2) + 5));
  // The corner button has no object name, so it is found by type among the grid's direct children.
  auto* corner = grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(corner, nullptr);
  QTest::mouseClick(corner, Qt::LeftButton);
  EXPECT_FALSE(grid->selectionModel()->hasSelection());

  // A cell is still selected by a click.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 1)).center());
  // The comparison with a one-element list also rules out the selection of a whole row or column.
  EXPECT_EQ(grid->selectionModel()->selectedIndexes(), QModelIndexList{grid->model()->index(1, 1)});
}

TEST_F(LinktestWindowTest, AssistiveTechnologyReadsTheWindowAsItShows) {
  placeLinkLibrary();
  TFrmMain window(host());
  window.show();
  // The walk returns its findings as text, so an empty string means it found nothing, and a
  // failure prints the findings.
  EXPECT_EQ(testsupport::AccessibilityFindings(&window), "");
}

TEST_F(LinktestWindowTest, ScreenReadersSeeAFrameAndTheGridAsATable) {
  placeLinkLibrary();
  TFrmMain window(host());
  window.show();
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(frame, nullptr);
  // The role must be that of a window, which the main widget does not get by itself merely from
  // being shown on top.
  EXPECT_EQ(frame->role(), QAccessible::Window);
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window.StrGridRes);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->role(), QAccessible::Table);
  ASSERT_NE(grid->tableInterface(), nullptr);
  EXPECT_EQ(grid->tableInterface()->rowCount(), 4);
  EXPECT_EQ(grid->tableInterface()->columnCount(), 4);
  // The fixed first column reaches the reader as each row's header.
  QAccessibleInterface* cell = grid->tableInterface()->cellAt(0, 0);
  // Qt may return null for a cell or for its cell interface, so both are asserted before the
  // headers are asked for.
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(cell->tableCellInterface(), nullptr);
  const QList<QAccessibleInterface*> rowHeaders = cell->tableCellInterface()->rowHeaderCells();
  const QList<QAccessibleInterface*> columnHeaders = cell->tableCellInterface()->columnHeaderCells();
  // One header in each direction: the number column for the row and the form's name for the
  // column.
  EXPECT_EQ(rowHeaders.size(), 1);
  EXPECT_EQ(columnHeaders.size(), 1);
  // Qt hands header cells out unregistered; registered, they go with the grid.
  for (QAccessibleInterface* header : rowHeaders + columnHeaders) QAccessible::uniqueId(header);
}

}  // namespace
