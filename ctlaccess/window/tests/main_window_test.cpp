/*
 * Builds the real main window over a temporary program folder and checks its start, its shutdown,
 * its texts and colours and what screen readers are told. A test first places the test link
 * library if it needs one, because the window's start sequence binds it, and then makes the window
 * from host(). It drives the controls and compares the library's log of calls, the settings file
 * or the recorded message boxes. A table of named controls feeds one parameterised test, run once
 * for each entry.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdlib>
#include <dlfcn.h>

#include "ctlaccess/window/tests/window_under_test.h"
#include "platform/ini_file.h"
#include "tests/support/accessibility_walk.h"
#include "tests/support/control_caption.h"
#include "tests/support/scripted_prompts.h"

namespace {

using TFrmMain = testsupport::WindowUnderTest;

// A program folder with ctlaccess and, when asked, the stand-in link library.
class MainWindowTest : public ::testing::Test {
 protected:
  // A ZRV_DIR inherited from the shell must not influence where the tests find things.
  void SetUp() override { ::unsetenv("ZRV_DIR"); }

  // Call it once and before building the window: QFile::copy refuses to overwrite. A failed ASSERT
  // leaves this helper but not the test that called it.
  void placeLinkLibrary() {
    ASSERT_TRUE(QFile::copy(QStringLiteral(STAND_IN_LINK_FULL), folder_.filePath(QStringLiteral("zrvCLNK.so"))));
  }
  // Creates an empty program file on the first call, so the folder looks installed and the file
  // has a date of its own. The host leaves `dialogs` null, which makes the window use its own file
  // dialogs, and points at boxes_ for messages.
  ctlaccess::MainWindowHost host() {
    const QString programPath = folder_.filePath(QStringLiteral("ctlaccess"));
    if (!QFile::exists(programPath)) {
      QFile program(programPath);
      program.open(QIODevice::WriteOnly);
    }
    return {platform::ProgramLocation::fromPath(programPath), &boxes_};
  }
  QString settingsPath() const { return folder_.filePath(QStringLiteral("ctlaccess.ini")); }

  // Reads the log that the test library keeps of the calls made to it, each written as
  // name(arguments) and ended by a semicolon. The function is looked up in the very library handle
  // the window loaded, so the log is that of this window's library. A library without the function
  // gives an empty string.
  static std::string calls(const TFrmMain& window) {
    auto* read = reinterpret_cast<const char* (*)()>(::dlsym(window.state().library().handle, "stand_in_calls"));
    return read == nullptr ? std::string() : std::string(read());
  }
  // Needs a window whose library is loaded, since the looked-up function is called at once. Tests
  // use it to drop the start sequence's calls from the log, so that a later comparison sees just
  // what the tested action did.
  static void clearCalls(const TFrmMain& window) {
    reinterpret_cast<void (*)()>(::dlsym(window.state().library().handle, "stand_in_clear_calls"))();
  }

  // Fixture members outlive the window, which is a local of the test body and uses both until it
  // is destroyed.
  QTemporaryDir folder_;
  testsupport::ScriptedMessageBoxes boxes_;
};

TEST_F(MainWindowTest, WithoutTheLinkLibraryOneBoxIsShownAndTheProgramEnds) {
  TFrmMain window(host());
  EXPECT_FALSE(window.started());
  // A fatal check, because the next lines index the first box.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess: Загрузка DLL - \"zrvCLNK.so\""));
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("ОШИБКА вышла!\n\n Не смог найти библиотеку(DLL).\n"));
  EXPECT_FALSE(window.isVisible());
  // Closing a window that never started must stay silent: the count of boxes remains 1.
  window.close();
  EXPECT_EQ(boxes_.shown.size(), 1u);
}

TEST_F(MainWindowTest, StartsWithTheLibraryInitialisedAndThePanelShowingThePort) {
  placeLinkLibrary();
  TFrmMain window(host());
  ASSERT_TRUE(window.started());
  EXPECT_TRUE(boxes_.shown.empty());
  // The whole log is compared, so the order counts and an extra call at start fails the test.
  EXPECT_EQ(calls(window), "init;paramBaud(1);");
  EXPECT_EQ(window.StTComName->text(), QStringLiteral("COM2"));
  EXPECT_EQ(window.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
  // The window is not shown here, so isVisible() would be false for every control; isHidden()
  // singles out those hidden on their own account.
  EXPECT_TRUE(window.SBtnComStop->isHidden());
  EXPECT_EQ(window.PgCtrl->currentWidget(), window.TabSJur);
  EXPECT_TRUE(window.PnlLGetJur->isHidden());
  EXPECT_EQ(window.LblInfoData->text(), QString());
}

TEST_F(MainWindowTest, ShutdownSignalsAndClosesThePortAndSavesTheSettingsOnce) {
  placeLinkLibrary();
  TFrmMain window(host());
  ASSERT_TRUE(window.started());
  window.show();
  clearCalls(window);

  window.SBtnExit->click();
  // The event is signalled before the port is closed, and nothing else reaches the library.
  EXPECT_EQ(calls(window), "setEvent(1,1);close(1);");
  EXPECT_FALSE(window.isVisible());
  QFile settings(settingsPath());
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QByteArray first = settings.readAll();
  // The same QFile is opened again below, and an open QFile cannot be opened a second time.
  settings.close();
  EXPECT_TRUE(first.contains("ComPort=COM2"));

  // The window is brought back and closed again. A repeated shutdown would append a second pair of
  // calls to the log.
  window.show();
  window.close();
  EXPECT_EQ(calls(window), "setEvent(1,1);close(1);") << "the shutdown sequence runs once";
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  // The file must still hold byte for byte what the first close wrote.
  EXPECT_EQ(settings.readAll(), first);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(MainWindowTest, ScreenReadersSeeTheMainWindowAsAFrame) {
  placeLinkLibrary();
  TFrmMain window(host());
  // The interface belongs to Qt's accessibility cache and is not deleted here.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Window);
}

TEST_F(MainWindowTest, AssistiveTechnologyReadsBothWindowsAsTheyShow) {
  placeLinkLibrary();
  TFrmMain window(host());
  ASSERT_TRUE(window.started());
  auto* journalInfo = new ctlaccess::TFrmJHInfo(&window);
  window.setJournalInfoWindow(journalInfo);
  // The walk returns its findings as text, so an empty string means there were none; on failure
  // the test prints them. Neither window is shown for this.
  EXPECT_EQ(testsupport::AccessibilityFindings(&window), "");
  EXPECT_EQ(testsupport::AccessibilityFindings(journalInfo), "");
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheProgramWhileTheHeaderWindowIsOpen) {
  placeLinkLibrary();
  TFrmMain window(host());
  auto* journalInfo = new ctlaccess::TFrmJHInfo(&window);
  window.setJournalInfoWindow(journalInfo);
  window.show();
  journalInfo->show();
  EXPECT_EQ(journalInfo->pos(), QPoint(506, 121));
  // The program's event loop ends by itself once the main window closes.
  bool timedOut = false;
  // A zero timer fires once the event loop runs. Closing before exec() would ask a loop to end
  // that had not begun.
  QTimer::singleShot(0, &window, [&] { window.close(); });
  // Should the open header window keep the program alive, this timer ends the loop after five
  // seconds, so the test fails instead of hanging.
  QTimer::singleShot(5000, qApp, [&] {
    timedOut = true;
    QApplication::quit();
  });
  QApplication::exec();
  EXPECT_FALSE(timedOut);
}

TEST_F(MainWindowTest, TheWindowCannotBeMadeSmallerThanItsFittedSize) {
  placeLinkLibrary();
  TFrmMain window(host());
  window.show();
  const QSize fitted = window.minimumSize();
  EXPECT_GT(fitted.width(), 0);
  // Asks for 100 pixels less each way; the minimum size has to hold the window at its fitted size.
  // If that is 800 wide, the request is 700 and the result must be at least 800.
  window.resize(fitted.width() - 100, fitted.height() - 100);
  EXPECT_GE(window.width(), fitted.width());
  EXPECT_GE(window.height(), fitted.height());
}

TEST_F(MainWindowTest, AboutPassesTheProgramFilesOwnDate) {
  placeLinkLibrary();
  // Taken before the date is set, because host() creates the program file; the same host then goes
  // to the window.
  const auto windowHost = host();
  // A date long past, so that neither today's date nor the time the file was created could pass
  // for it.
  const QDateTime fileDate(QDate(2003, 4, 5), QTime(6, 7, 8));
  QFile program(windowHost.program.path);
  ASSERT_TRUE(program.open(QIODevice::ReadWrite));
  // setFileTime needs an open file, and ReadWrite opens it without emptying it.
  ASSERT_TRUE(program.setFileTime(fileDate, QFileDevice::FileModificationTime));
  program.close();

  TFrmMain window(windowHost);
  // Removes the start sequence's calls, leaving the about call alone in the log.
  clearCalls(window);
  window.SBtnAbout->click();
  // The date is formatted with the system's short format, so the expected text follows the locale
  // the test runs under.
  const QString expected = QStringLiteral("about(Группа разработки ctlaccess: ctlaccess, от %1);")
                               .arg(QLocale::system().toString(fileDate.date(), QLocale::ShortFormat));
  EXPECT_EQ(QString::fromStdString(calls(window)), expected);
}

// One control and what it must show. A null text skips that check, whereas an empty one demands an
// empty text: StTxtU has to start blank, while the caption of PnlCom is left unchecked.
struct ControlCase {
  const char* name;
  const char* caption;  // text of the control, or null
  const char* hint;     // tool tip, or null
};

// Lets googletest print a failing case by its control's name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const ControlCase& c) { return out << c.name; }

// Joins the fixture's folder and boxes with the table's parameter, so each case gets a fresh
// folder and a fresh window.
class MainWindowControls : public MainWindowTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(MainWindowControls, ExistWithTheirCaptionAndHint) {
  placeLinkLibrary();
  TFrmMain window(host());
  const ControlCase& c = GetParam();
  // The search goes down through all descendants by object name, so a control may move to another
  // panel without breaking its case.
  auto* widget = window.findChild<QWidget*>(QString::fromLatin1(c.name));
  ASSERT_NE(widget, nullptr) << c.name;
  if (c.caption != nullptr) {
    // Captions are compared character by character, padding spaces included, as in " № ".
    EXPECT_EQ(testsupport::captionOf(widget), QString::fromUtf8(c.caption));
  }
  if (c.hint != nullptr) {
    EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.hint));
    // The hint has to reach screen readers too, so the accessible description must carry the same
    // words as the tool tip.
    EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(c.hint));
  }
  // Applies to tool buttons without text. SBtnComOpenClose carries a caption and is passed over
  // here.
  if (auto* tool = qobject_cast<QToolButton*>(widget); tool != nullptr && tool->text().isEmpty()) {
    EXPECT_EQ(tool->accessibleName(), tool->toolTip()) << "a picture-only button is named by its hint";
  }
  // Every control a user reads or changes says what it is for; containers are
  // named by their titles.
  const bool container = qobject_cast<QGroupBox*>(widget) != nullptr ||
                         (qobject_cast<QFrame*>(widget) != nullptr && qobject_cast<QLabel*>(widget) == nullptr &&
                          qobject_cast<QAbstractScrollArea*>(widget) == nullptr);
  // QLabel and the scroll areas derive from QFrame, yet the user reads them. StTxtU and MemoInfo
  // therefore need a description, while plain frames such as PnlCom and PnlLGetJur do not.
  if (!container) {
    EXPECT_FALSE(widget->accessibleDescription().isEmpty()) << c.name;
  }
}

// The function at the end turns each control's name into the suffix of its test's name, so a
// failure names the control. Googletest requires these suffixes to be unique and made of letters,
// digits and underscores, which rules out a second entry for the same control. A control added to
// the window gets its check by one more entry here.
INSTANTIATE_TEST_SUITE_P(
    All, MainWindowControls,
    ::testing::Values(
        ControlCase{"PnlCom", nullptr, "Работа с устройством связи"},
        ControlCase{"StTIDNet", " № ", "Сетевой номер контроллера"},
        ControlCase{"EdIDNet", "33", "Сетевой номер 1 .. 250"},
        ControlCase{"CBoxSize", nullptr, "Max. размер поции для чтения с контроллера"},
        ControlCase{"EdPhone", "", "Телефрнный номер."},
        ControlCase{"StTComName", "COM2", "Устройство связи"},
        ControlCase{"SBtnComSelect", nullptr, "Выбрать и открыть  устройства связи"},
        ControlCase{"SBtnComOpenClose", "Открыть", "Открыть/Закрыть устройство связи"},
        ControlCase{"SBtnComState", nullptr, "Статистика сенса связи"},
        ControlCase{"SBtnComSetup", nullptr, "Настройка параметров связи"},
        ControlCase{"SBtnComStop", nullptr, "Завершить сеанс связи (прием/передачу)"},
        ControlCase{"SBtnAbout", nullptr, "Сведения о программе"},
        ControlCase{"SBtnExit", nullptr, "Выход/завершение работы"},
        ControlCase{"SBtnJurLoad", nullptr, "Выбор журнала"},
        ControlCase{"CBoxJurFile", nullptr, "Предыдущие журналы"},
        ControlCase{"GrBoxJurLink", "Получить журнал", nullptr},
        ControlCase{"SBtnJurLink", nullptr, "Получить журал с контроллера"},
        ControlCase{"ChcBoxJurHeadOnly", "Только заголовок", nullptr},
        ControlCase{"StTLJurIFile", "", nullptr}, ControlCase{"StTLJurISize", " ", nullptr},
        ControlCase{"SBtnGet", "Старт", nullptr},
        ControlCase{"GrBoxGDTTM", "Дата и время контроллера", nullptr},
        ControlCase{"BtnGDTTM", "Читать", "Одноразовое чтение системных даты и времени контроллера"},
        ControlCase{"StTxtGDTTM", "", nullptr},
        ControlCase{"GrBoxSDTTM", "Установка даты и времени, поиск записей", nullptr},
        ControlCase{"EdDDD", nullptr, nullptr}, ControlCase{"EdDMM", nullptr, nullptr},
        ControlCase{"EdDYY", nullptr, nullptr}, ControlCase{"EdTHH", nullptr, nullptr},
        ControlCase{"EdTMM", nullptr, nullptr}, ControlCase{"EdTSS", nullptr, nullptr},
        ControlCase{"EdTMS", "000", "Миллисекунды, только для поиска записей"},
        ControlCase{"BtnSDTTM", "Установить", "Установить датц и время контроллера"},
        ControlCase{"BtnTime", "00:00:00", "Установить текущую дату и время"},
        ControlCase{"BtnSetField", "Заполнить поля", "Заполнить поля текущими значениями даты и времени"},
        ControlCase{"BtnFind", "Поиск записи", "Поиск записи в журнале (по заполненным полям даты и времени)"},
        ControlCase{"BtnMaxYear", "Max", "Max. год для поиска ПОСЛЕДНЕЙ записи."},
        ControlCase{"StTxtIDRec", "", nullptr}, ControlCase{"StTxtRFind", "", nullptr},
        ControlCase{"LblInfoData", "", nullptr},
        ControlCase{"BtnU", "Питание", nullptr}, ControlCase{"StTxtU", "", nullptr},
        ControlCase{"BtnI1", "Читать", nullptr}, ControlCase{"ImgLamp", nullptr, nullptr},
        ControlCase{"StTxtVersion", "", "Версия контроллера"},
        ControlCase{"StTxtVerLink", "", "Версия обработчика запромов по связи."},
        ControlCase{"MemoInfo", nullptr, nullptr}, ControlCase{"PnlLGetJur", nullptr, nullptr},
        ControlCase{"StTLJurTm", " 00:00:00 ", nullptr}, ControlCase{"StTLJurInfo", "", nullptr},
        ControlCase{"ProgressBJurLnk", nullptr, nullptr}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(MainWindowTest, TabsItemsAndFiltersAreAsDesigned) {
  placeLinkLibrary();
  TFrmMain window(host());
  // Fatal, since the tab texts below are read by index.
  ASSERT_EQ(window.PgCtrl->count(), 4);
  EXPECT_EQ(window.PgCtrl->tabText(0), QStringLiteral("Работа с журналом"));
  EXPECT_EQ(window.PgCtrl->tabText(1), QStringLiteral("Выгрузка ПО"));
  EXPECT_EQ(window.PgCtrl->tabText(2), QStringLiteral("Дата и Время"));
  EXPECT_EQ(window.PgCtrl->tabText(3), QStringLiteral("Информация"));
  QStringList items;
  for (int i = 0; i < window.CBoxSize->count(); ++i) items << window.CBoxSize->itemText(i);
  // Compared with order and leading spaces: the spaces pad the shorter numbers to the width of the
  // four-digit ones.
  EXPECT_EQ(items, (QStringList{"    16", "    32", "    64", "  128", "  256", "  512", "1000", "1024"}));
  EXPECT_EQ(window.CBoxSize->currentText(), QStringLiteral("1024"));
  EXPECT_EQ(window.SaveDialog->nameFilters().size(), 3);
  EXPECT_EQ(window.OpenDialog->nameFilters().size(), 2);
  EXPECT_EQ(window.Timer1->interval(), 500);
  EXPECT_EQ(window.ProgressBJurLnk->maximum(), 1000);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("ctlaccess: Доступ к данным контроллера \"ZARVEN\""));
}

TEST_F(MainWindowTest, TheClockAndSearchResultsStandOnThe3DLightColour) {
  placeLinkLibrary();
  TFrmMain window(host());
  // Only the page of the current tab is visible, and the three labels stand on the date and time
  // page, index 2. Without this and show() the visibility check below would fail.
  window.PgCtrl->setCurrentIndex(2);
  window.show();
  for (QLabel* text : {window.StTxtGDTTM, window.StTxtIDRec, window.StTxtRFind}) {
    ASSERT_TRUE(text->isVisible());
    // One narrow character leaves the label's left side free, where the pixel is sampled.
    text->setText(QStringLiteral("1"));
    // Qt paints a child's background role only when autofill is on, so both properties are
    // checked.
    EXPECT_TRUE(text->autoFillBackground()) << text->objectName().toStdString();
    EXPECT_EQ(text->backgroundRole(), QPalette::Midlight) << text->objectName().toStdString();
    // Drawn so, to the style's shading: a point inside the sunken border,
    // beside the centred text.
    const QColor drawn = text->grab().toImage().pixelColor(4, text->height() / 2);
    const QColor light = text->palette().color(QPalette::Midlight);
    // The three channel differences are added up: a shade off by 2 in each channel gives 6 and
    // passes, one off by 3 in each gives 9 and fails.
    EXPECT_LE(std::abs(drawn.red() - light.red()) + std::abs(drawn.green() - light.green()) +
                  std::abs(drawn.blue() - light.blue()),
              6)
        << text->objectName().toStdString() << ": " << drawn.name().toStdString();
  }
}

}  // namespace
