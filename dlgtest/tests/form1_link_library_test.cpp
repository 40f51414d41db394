// The real zrvCLNK.so beside dlgtest in a program folder of its own: its
// windows opened from dlgtest's buttons on the offscreen platform, and closed
// again as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "dlgtest/window/form1.h"
#include "tests/support/modal_answer.h"
#include "tests/support/scripted_prompts.h"

namespace {

using dlgtest::TForm1;

// The ports the choice reaches; their environment overrides would change
// what the library's windows show.
constexpr const char* kPortOverrides[] = {"ZRVCLNK_COM1", "ZRVCLNK_COM2", "ZRVCLNK_COM3", "ZRVCLNK_COM4"};

// Each test gets its own program folder with a copy of the library and its own settings folder, so
// no test depends on files left by another. TForm1 binds the library while it is constructed,
// which is why the environment and the files have to be ready before window_ is made.
class Form1WithLinkLibrary : public ::testing::Test {
 protected:
  Form1WithLinkLibrary() {
    ::unsetenv("ZRV_DIR");
    for (const char* variable : kPortOverrides) ::unsetenv(variable);
    ::setenv("ZRVCLNK_INI", QFile::encodeName(settings_.filePath(QStringLiteral("zrvCLNK.ini"))).constData(), 1);
    QFile::copy(QStringLiteral(ZRVCLNK_MODULE_PATH), program_.filePath(QStringLiteral("zrvCLNK.so")));
    window_ = std::make_unique<TForm1>(
        dlgtest::Form1Host{platform::ProgramLocation::fromPath(program_.filePath(QStringLiteral("dlgtest"))), &boxes_});
  }
  ~Form1WithLinkLibrary() override {
    // The window goes first, so that ZRVCLNK_INI still names the test's settings while the window
    // is torn down.
    window_.reset();
    ::unsetenv("ZRVCLNK_INI");
  }

  // Started, shown and active, with the port and mode chosen by clicks.
  TForm1& window(int portIndex, int mode) {
    EXPECT_TRUE(window_->started());
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // Clicks step on from the current choice, so the numbers hold for a fresh window only: a
    // portIndex of 3 means three clicks and COM4. A second call in one test would go on from
    // there.
    for (int i = 0; i < portIndex; ++i) window_->ButtonId->click();
    for (int i = 0; i < mode; ++i) window_->ButtonMode->click();
    return *window_;
  }

  // Returns null for a hidden window as well as for a missing one, so the same search finds an
  // open window and confirms later that it is gone.
  static QWidget* visibleTopLevel(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == name && widget->isVisible()) return widget;
    }
    return nullptr;
  }

  QTemporaryDir program_;
  QTemporaryDir settings_;
  testsupport::ScriptedMessageBoxes boxes_;
  // Holds a pointer to boxes_, so it must not outlive it.
  std::unique_ptr<TForm1> window_;
};

// portIndex counts from zero and equals the number of clicks needed. modal decides how the test
// reaches the window: during the click on ButtonStart or after it.
struct ModeCase {
  const char* name;
  int portIndex;
  int mode;
  const char* window;  // the library window's objectName
  const char* title;
  bool modal;
};

std::ostream& operator<<(std::ostream& out, const ModeCase& c) { return out << c.name; }

class Form1LinkDialogs : public Form1WithLinkLibrary, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Form1LinkDialogs, EachModeOpensItsWindowOverDlgtestForTheChosenPort) {
  const ModeCase& c = GetParam();
  TForm1& form = window(c.portIndex, c.mode);
  ASSERT_EQ(form.StTxtId->text(), QString::number(c.portIndex + 1));
  ASSERT_EQ(form.StTxtMode->text(), QString::number(c.mode));

  QString modalName;
  QString modalTitle;
  QWidget* modalParent = nullptr;
  int selectedPort = -1;
  // A modal window keeps the click on ButtonStart from returning until it is closed. Its answer is
  // therefore arranged before the click, and what it showed is copied out for the checks that
  // follow.
  if (c.modal) {
    testsupport::whenModalShows(&form, [&](QWidget* dialog) {
      modalName = dialog->objectName();
      modalTitle = dialog->windowTitle();
      modalParent = dialog->parentWidget();
      // Stays -1 when the window has no such table; the row is compared for mode 1 only.
      if (auto* ports = dialog->findChild<QTableWidget*>(QStringLiteral("TblPorts"))) selectedPort = ports->currentRow();
      auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("BtnCancel"));
      ASSERT_NE(cancel, nullptr);
      cancel->click();
    });
  }
  form.ButtonStart->click();

  if (c.modal) {
    EXPECT_EQ(modalName, QString::fromLatin1(c.window));
    EXPECT_EQ(modalTitle, QString::fromUtf8(c.title));
    EXPECT_EQ(modalParent, &form);
    if (c.mode == 1) {
      EXPECT_EQ(selectedPort, c.portIndex);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  } else {
    // A modeless window is still open when the click returns, so it is examined directly. The
    // QPointer turns null once the window is destroyed, which tells deletion from mere hiding.
    QPointer<QWidget> live = visibleTopLevel(QString::fromLatin1(c.window));
    ASSERT_FALSE(live.isNull());
    EXPECT_EQ(live->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(live->parentWidget(), &form);
    auto* close = live->findChild<QPushButton*>(QStringLiteral("BtnClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    // A deferred delete waits for an event loop, and none is running here, so it is delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(live.isNull());
  }
  EXPECT_EQ(visibleTopLevel(QString::fromLatin1(c.window)), nullptr);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(boxes_.shown.empty());
}

// Port index and mode differ in each case, so exchanged arguments would open the wrong window.
// Three titles carry the port number, index plus one; the title of the port choice does not, so
// there the selected row, 2 for COM3, is what proves the port.
INSTANTIATE_TEST_SUITE_P(
    Modes, Form1LinkDialogs,
    ::testing::Values(ModeCase{"Settings", 3, 0, "DlgLinkSettings", "Настройка связи COM4", true},
                      ModeCase{"PortChoice", 2, 1, "DlgPortChoice", "Выбор порта", true},
                      ModeCase{"Statistics", 1, 2, "WndStatistics", "Статистика связи COM2", false},
                      ModeCase{"TrafficMonitor", 0, 3, "WndTraffic", "Обмен по COM1", false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(Form1WithLinkLibrary, AboutShowsTheFourTexts) {
  TForm1& form = window(0, 0);
  // Windows-1251 has Ё and € but not 中, so the last text must come back as "Ёлка € ?".
  form.EdARem2->setText(QStringLiteral("Ёлка € 中"));
  QString name;
  QString title;
  QStringList texts;
  QWidget* parent = nullptr;
  testsupport::whenModalShows(&form, [&](QWidget* dialog) {
    name = dialog->objectName();
    title = dialog->windowTitle();
    parent = dialog->parentWidget();
    // The order of the names fixes the order of texts; a missing label shortens the list and fails
    // the comparison below.
    for (const char* labelName : {"LblName", "LblRemark1", "LblRemark2"}) {
      if (auto* label = dialog->findChild<QLabel*>(QString::fromLatin1(labelName))) texts << label->text();
    }
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"));
    ASSERT_NE(ok, nullptr);
    ok->click();
  });
  form.BtnTstAbout->click();

  EXPECT_EQ(name, QStringLiteral("DlgAbout"));
  EXPECT_EQ(title, QStringLiteral("Привет"));
  EXPECT_EQ(parent, &form);
  EXPECT_EQ(texts, (QStringList{"Участникам", "Автопробега!", "Ёлка € ?"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
