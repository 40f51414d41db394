// The library's windows, through the real zrvCLNK.so in a Qt application on
// the offscreen platform. A modal dialog is answered by a timer armed before
// the call, as a user would answer it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <map>

#include "platform/cp1251_qt.h"
#include "platform/fixed_pitch_font.h"
#include "platform/ini_file.h"
#include "tests/support/accessibility_walk.h"
#include "tests/support/modal_answer.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/tests/loaded_link_library.h"

namespace {

using zrvclnk::LinkError;
using zrvclnk::toCode;

// Answers the modal dialog a call opens, once it is up.
void whenModalShows(std::function<void(QWidget*)> answer) { testsupport::whenModalShows(qApp, std::move(answer)); }

// Searches the whole tree below the parent by object name. A name that is not found, or belongs to
// another widget class, is recorded as a failure with that name before the null pointer goes back
// to the caller.
template <typename W>
W* child(QWidget* parent, const char* name) {
  W* found = parent->findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Looks at visible windows only, because a closed one can stay among the top-level widgets until
// it is deleted. Returns null when no such window is up, so callers check with ASSERT_NE first.
QWidget* topLevel(const char* name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String(name) && widget->isVisible()) return widget;
  }
  return nullptr;
}

class LinkDialogs : public zrvclnk::testing::LinkLibraryTest {
 protected:
  // The base tear-down comes last, so that the windows are closed and their pending events
  // delivered while the fixture is still whole. A window left open here would be found by
  // topLevel() in the next test.
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
    QApplication::processEvents();
    LinkLibraryTest::TearDown();
  }
};

// Port index 6 is COM7 in the file, as sections carry the number one higher than the index. The
// host and port fields end up joined in one Device value, and the baud rate is read back through
// the library rather than from the file.
TEST_F(LinkDialogs, SettingsAreSavedToTheLibrarysFileAndUsedAtTheNextOpen) {
  whenModalShows([](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), QStringLiteral("DlgLinkSettings"));
    child<QRadioButton>(dialog, "RBtnTcp")->setChecked(true);
    child<QLineEdit>(dialog, "EdTcpHost")->setText(QStringLiteral("localhost"));
    child<QSpinBox>(dialog, "SpinTcpPort")->setValue(4001);
    auto* baud = child<QComboBox>(dialog, "CBoxBaud");
    baud->setCurrentIndex(baud->findText(QStringLiteral("19200")));
    child<QSpinBox>(dialog, "SpinResponseTimeout")->setValue(700);
    child<QPushButton>(dialog, "BtnOk")->click();
  });
  // The call blocks until the dialog is closed, so the answer has to be armed before it. The
  // result is 0 for saved settings and 1 for cancelled ones.
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_SETTINGS, 6), 0);
  const platform::IniFile ini = platform::IniFile::load(settingsPath());
  EXPECT_EQ(ini.read(QStringLiteral("COM7"), QStringLiteral("Device"), {}), QStringLiteral("tcp:localhost:4001"));
  EXPECT_EQ(ini.read(QStringLiteral("COM7"), QStringLiteral("ResponseTimeout"), {}), QStringLiteral("700"));
  EXPECT_EQ(lib.paramBaud(6), 19200U);
}

TEST_F(LinkDialogs, CancelledSettingsLeaveTheFileAlone) {
  whenModalShows([](QWidget* dialog) {
    // An edit is made before cancelling, so there is something that could leak into the file. No
    // file may even be created.
    child<QComboBox>(dialog, "CBoxDevice")->setEditText(QStringLiteral("/dev/ttyUSB3"));
    child<QPushButton>(dialog, "BtnCancel")->click();
  });
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_SETTINGS, 0), 1);
  EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(LinkDialogs, SettingsShowAnOverrideThatIsInForce) {
  mapPort(1, "/dev/pts/77,38400");
  whenModalShows([](QWidget* dialog) {
    // The check is skipped when the label is missing, child() having recorded that already. The
    // dialog must still be cancelled below, or the modal call would not return.
    if (auto* note = child<QLabel>(dialog, "LblOverride")) {
      EXPECT_TRUE(note->text().contains(QStringLiteral("ZRVCLNK_COM2=/dev/pts/77,38400")));
    }
    child<QPushButton>(dialog, "BtnCancel")->click();
  });
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_SETTINGS, 1), 1);
}

// The table's row number is the port index. Row 4 shows the mapped device, while row 5, which has
// no mapping, shows its default device name. The call starts from port 1, so a returned 4 can only
// come from the selection.
TEST_F(LinkDialogs, PortChoiceReturnsTheChosenPortWithoutOpeningIt) {
  mapPort(4, "/dev/null");
  whenModalShows([](QWidget* dialog) {
    auto* table = child<QTableWidget>(dialog, "TblPorts");
    EXPECT_EQ(table->rowCount(), 16);
    EXPECT_EQ(table->item(4, 1)->text(), QStringLiteral("/dev/null"));
    EXPECT_EQ(table->item(4, 2)->text(), QStringLiteral("есть"));
    EXPECT_EQ(table->item(5, 1)->text(), QStringLiteral("/dev/ttyS5"));
    table->selectRow(4);
    child<QPushButton>(dialog, "BtnOk")->click();
  });
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_PORT_CHOICE, 1), 4);
  EXPECT_EQ(lib.isOpen(4), 0);
}

TEST_F(LinkDialogs, CancelledPortChoiceReturnsThePortGiven) {
  // The table has 16 rows, so 15 is the last port and 40 is none at all, yet it too must come back
  // unchanged. Row 9 is selected before cancelling and differs from all three values.
  for (const int given : {2, 15, 40}) {
    whenModalShows([](QWidget* dialog) {
      child<QTableWidget>(dialog, "TblPorts")->selectRow(9);
      child<QPushButton>(dialog, "BtnCancel")->click();
    });
    EXPECT_EQ(lib.dlgSetup(ZRV_DLG_PORT_CHOICE, given), given);
  }
}

TEST_F(LinkDialogs, StatisticsStayOpenAsOneWindowPerPort) {
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_STATISTICS, 3), 0);
  QWidget* window = topLevel("WndStatistics");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isModal());
  EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("COM4")));
  EXPECT_EQ(child<QLabel>(window, "StTxtRequests")->text(), QStringLiteral("0"));
  // A second call for the same port must reuse the window that is up, which the count of visible
  // windows below proves.
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_STATISTICS, 3), 0);
  int shown = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    shown += widget->objectName() == QLatin1String("WndStatistics") && widget->isVisible() ? 1 : 0;
  }
  EXPECT_EQ(shown, 1);
  // Indexes run from 0 to 15, so 16 is the first one refused.
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_STATISTICS, 16), toCode(LinkError::PortIndex));
}

TEST_F(LinkDialogs, TrafficMonitorOpensWithoutBlocking) {
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_TRAFFIC_MONITOR, 0), 0);
  QWidget* window = topLevel("WndTraffic");
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isModal());
  // Its lines stand in columns: every character of a line as wide as the next.
  const QFont font = child<QPlainTextEdit>(window, "EdTraffic")->font();
  // The sample mixes digits, punctuation, Latin and Cyrillic letters, since a font can have equal
  // widths in one script and take the other from a font with different widths.
  EXPECT_TRUE(platform::DrawsEqualAdvances(
      font, QStringLiteral("12:34:56.789 -> [   6] 21 02 02 0C 08 00  (другой сетевой номер)")))
      << QFontInfo(font).family().toStdString();
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_TRAFFIC_MONITOR, -1), toCode(LinkError::PortIndex));
  // The port is valid here, so the refusal is about the window number alone.
  EXPECT_EQ(lib.dlgSetup(7, 0), toCode(LinkError::BadArgument));
}

TEST_F(LinkDialogs, AboutShowsTheFourTextsAndTheLibraryVersion) {
  QStringList shown;
  // The list can be captured by reference because about() returns only after the dialog has
  // closed, when all five texts are in it.
  whenModalShows([&shown](QWidget* dialog) {
    shown << dialog->windowTitle();
    for (const char* name : {"LblName", "LblRemark1", "LblRemark2", "LblLibraryVersion"}) {
      shown << child<QLabel>(dialog, name)->text();
    }
    child<QDialogButtonBox>(dialog, "BtnBox")->button(QDialogButtonBox::Ok)->click();
  });
  // The library takes its texts as CP1251 bytes. The arrays are named variables because
  // constData() points into them and they have to live through the call.
  const QByteArray title = platform::toCp1251(QStringLiteral("Привет"));
  const QByteArray name = platform::toCp1251(QStringLiteral("Участникам"));
  const QByteArray remark1 = platform::toCp1251(QStringLiteral("Автопробега!"));
  EXPECT_EQ(lib.about(title.constData(), name.constData(), remark1.constData(), ""), 0);
  // This is an ASSERT because the lines below index up to shown[4].
  ASSERT_EQ(shown.size(), 5);
  EXPECT_EQ(shown[0], QStringLiteral("Привет"));
  EXPECT_EQ(shown[1], QStringLiteral("Участникам"));
  EXPECT_EQ(shown[2], QStringLiteral("Автопробега!"));
  EXPECT_EQ(shown[3], QString());
  EXPECT_TRUE(shown[4].contains(QStringLiteral("1.0.0")));
}

// For a label, the accessible name has to be the text on screen and the description has to say
// what that text is. The list read is the window title, then a name and a description for each of
// the two labels, five strings in order.
TEST_F(LinkDialogs, AboutIsReadAsTheCallersTitleAndTheTextsItShows) {
  QStringList read;
  whenModalShows([&read](QWidget* dialog) {
    read << QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Name);
    for (const char* name : {"LblName", "LblRemark1"}) {
      QAccessibleInterface* label = QAccessible::queryAccessibleInterface(child<QLabel>(dialog, name));
      read << label->text(QAccessible::Name) << label->text(QAccessible::Description);
    }
    child<QDialogButtonBox>(dialog, "BtnBox")->button(QDialogButtonBox::Ok)->click();
  });
  const QByteArray title = platform::toCp1251(QStringLiteral("Привет"));
  const QByteArray name = platform::toCp1251(QStringLiteral("Участникам"));
  const QByteArray remark1 = platform::toCp1251(QStringLiteral("Автопробега!"));
  EXPECT_EQ(lib.about(title.constData(), name.constData(), remark1.constData(), ""), 0);
  EXPECT_EQ(read, (QStringList{QStringLiteral("Привет"), QStringLiteral("Участникам"),
                               QStringLiteral("Название программы"), QStringLiteral("Автопробега!"),
                               QStringLiteral("Первое примечание")}));
}

TEST_F(LinkDialogs, EveryControlExplainsItself) {
  whenModalShows([](QWidget* dialog) {
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
      // Widgets without a name and those whose names begin with qt_ are parts Qt makes inside its
      // own controls, such as the line edit in a spin box, and carry no texts of the library's.
      if (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_")) continue;
      EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
      EXPECT_FALSE(control->accessibleDescription().isEmpty()) << control->objectName().toStdString();
    }
    child<QPushButton>(dialog, "BtnCancel")->click();
  });
  EXPECT_EQ(lib.dlgSetup(ZRV_DLG_SETTINGS, 0), 1);
}

// Every window of the library as assistive technology reads it: titles as
// shown, labels read as their text, every control named or described. The
// settings dialog with a port mapped by the environment shows its note too.
TEST_F(LinkDialogs, AssistiveTechnologyReadsEveryWindowAsItShows) {
  mapPort(0, "/dev/null");
  std::map<QString, std::string> findings;
  // Findings are kept under the window's object name, so the loop at the end can tell a window
  // that had none from one that was never walked.
  const auto walk = [&findings](QWidget* window) {
    ASSERT_NE(window, nullptr);
    findings[window->objectName()] = testsupport::AccessibilityFindings(window);
  };
  // The button name is captured by value because the inner function runs after this one has
  // returned. The walk function is captured by reference and lives until the test ends.
  const auto walkAndClose = [&walk](const char* button) {
    whenModalShows([&walk, button](QWidget* dialog) {
      walk(dialog);
      child<QPushButton>(dialog, button)->click();
    });
  };
  // Each arming answers one dialog, so it is repeated before every modal call. Windows 2 and 3 do
  // not block and are walked after their call has returned.
  walkAndClose("BtnCancel");
  EXPECT_EQ(lib.dlgSetup(0, 0), 1);
  walkAndClose("BtnCancel");
  // Cancelling the port choice returns the port given, here 0, so this 0 does not mean that a
  // choice was made.
  EXPECT_EQ(lib.dlgSetup(1, 0), 0);
  ASSERT_EQ(lib.dlgSetup(2, 0), 0);
  walk(topLevel("WndStatistics"));
  ASSERT_EQ(lib.dlgSetup(3, 0), 0);
  walk(topLevel("WndTraffic"));
  walkAndClose("BtnOk");
  EXPECT_EQ(lib.about("Title", "Name", "Remark 1", "Remark 2"), 0);

  for (const char* window : {"DlgLinkSettings", "DlgPortChoice", "WndStatistics", "WndTraffic", "DlgAbout"}) {
    // The key has to be checked before the lookup below: operator[] would insert an empty string
    // for a window never walked, and that would pass as no findings.
    ASSERT_TRUE(findings.contains(QString::fromLatin1(window))) << window;
    EXPECT_EQ(findings[QString::fromLatin1(window)], "") << window;
  }
}

}  // namespace
