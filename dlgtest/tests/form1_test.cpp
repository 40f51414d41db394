// The window of dlgtest with a recording stand-in of the link library, bound
// through the real dlopen from a program folder of its own.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <optional>

#include "dlgtest/window/form1.h"
#include "platform/cp1251_qt.h"
#include "tests/support/accessibility_walk.h"
#include "tests/support/control_caption.h"
#include "tests/support/scripted_prompts.h"

namespace {

using dlgtest::TForm1;

class Form1Test : public ::testing::Test {
 protected:
  // A ZRV_DIR inherited from the shell must not influence which library is found.
  void SetUp() override { ::unsetenv("ZRV_DIR"); }

  // Has to run before the window is constructed, since the constructor binds the library.
  // QFile::copy does not overwrite, so it can succeed only once in a test.
  void placeLinkLibrary(const char* library = STAND_IN_LINK_FULL) {
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(library), folder_.filePath(QStringLiteral("zrvCLNK.so"))));
  }
  // Only the folder part matters to these tests: no file called dlgtest is ever put there.
  dlgtest::Form1Host host() {
    return {platform::ProgramLocation::fromPath(folder_.filePath(QStringLiteral("dlgtest"))), &boxes_};
  }

  // The window shown and active, as the user first sees it.
  static void showActive(TForm1& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Types each key's text into `edit`, as a keyboard of any layout would.
  static void typeText(QLineEdit* edit, const QStringList& keys) {
    for (const QString& key : keys) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, key, Qt::NoModifier);
  }
  // QPushButton::click emits its signal synchronously, so the handlers have finished when this
  // returns.
  static void click(QPushButton* button, int times) {
    for (int i = 0; i < times; ++i) button->click();
  }

  static std::string calls(const TForm1& window) {
    auto* read = reinterpret_cast<const char* (*)()>(::dlsym(window.library().handle, "stand_in_calls"));
    return read == nullptr ? std::string() : std::string(read());
  }
  // Text `index` of the stand-in's last About call, as bytes; nothing when it
  // came as a null pointer.
  static std::optional<QByteArray> aboutText(const TForm1& window, int index) {
    auto* read = reinterpret_cast<const char* (*)(int32_t)>(::dlsym(window.library().handle, "stand_in_about_text"));
    const char* text = read(index);
    if (text == nullptr) return std::nullopt;
    return QByteArray(text);
  }
  // In the order title, name, first remark, second remark.
  static std::vector<std::optional<QByteArray>> aboutTexts(const TForm1& window) {
    return {aboutText(window, 0), aboutText(window, 1), aboutText(window, 2), aboutText(window, 3)};
  }

  QTemporaryDir folder_;
  testsupport::ScriptedMessageBoxes boxes_;
};

// One way the binding can fail, with the message box it must lead to. The caption is the same for
// each case and is checked in the test body.
struct FailedStartCase {
  const char* name;
  const char* library;  // null: none anywhere
  const char* boxText;
  platform::BoxType boxType;
};

std::ostream& operator<<(std::ostream& out, const FailedStartCase& c) { return out << c.name; }

class Form1FailedStart : public Form1Test, public ::testing::WithParamInterface<FailedStartCase> {};

// Covers the top-level windows of the whole application, so a window left open by other code would
// count too.
bool anyWindowVisible() {
  const auto windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
}

// Runs the program as a whole through RunProgram: the binding fails inside the window's
// constructor, the box is shown, and RunProgram returns without showing the window or starting the
// event loop.
TEST_P(Form1FailedStart, ShowsTheBoxAndEndsTheProgramWithNoWindowLeft) {
  const FailedStartCase& c = GetParam();
  if (c.library != nullptr) placeLinkLibrary(c.library);
  // Starts as true so that the check below also fails if the box is not shown at all.
  bool windowVisibleAtTheBox = true;
  boxes_.onShow = [&](const testsupport::ShownBox&) { windowVisibleAtTheBox = anyWindowVisible(); };
  // Would end a message loop that the program should never have entered.
  bool loopRan = false;
  // A timer with a zero timeout fires only once events are processed. If RunProgram did enter the
  // event loop, the timer would set loopRan and leave the loop, so the test would fail instead of
  // hanging.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    loopRan = true;
    QApplication::exit();
  });
  guard.start(0);

  dlgtest::RunProgram(host());
  guard.stop();

  EXPECT_FALSE(loopRan);
  EXPECT_FALSE(windowVisibleAtTheBox);
  EXPECT_FALSE(anyWindowVisible());
  // Fatal, because the lines below index the first box.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("dlgtest: Загрузка DLL - \"zrvCLNK.so\""));
  EXPECT_EQ(boxes_.shown[0].text, QString::fromUtf8(c.boxText));
  EXPECT_EQ(boxes_.shown[0].type, c.boxType);
}

// A missing library is reported as an error, a library that lacks a function as a warning that
// names the function.
INSTANTIATE_TEST_SUITE_P(
    Cases, Form1FailedStart,
    ::testing::Values(FailedStartCase{"NoLibrary", nullptr, "ОШИБКА вышла!\n\n Не смог найти библиотеку (DLL).\n",
                                      platform::BoxType::Error},
                      FailedStartCase{"NoAbout", STAND_IN_LINK_NO_ABOUT,
                                      "ОШИБКА вышла!\n\n В библиотеке нет имени:\n\"_zrv_about\"\n",
                                      platform::BoxType::Warning}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The texts are empty until the window is shown: the constructor does not write the choice,
// showing the window does. An empty call log proves that neither constructing nor showing it calls
// into the library.
TEST_F(Form1Test, AFreshStartShowsPort1AndMode0) {
  placeLinkLibrary();
  TForm1 window(host());
  ASSERT_TRUE(window.started());
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(window.StTxtId->text(), QString());
  EXPECT_EQ(window.StTxtMode->text(), QString());
  showActive(window);
  EXPECT_EQ(window.StTxtId->text(), QStringLiteral("1"));
  EXPECT_EQ(window.StTxtMode->text(), QStringLiteral("0"));
  EXPECT_EQ(calls(window), "");  // binding calls nothing
}

// Walked twice because the static texts change: before showing they are empty and must still be
// readable by other means, afterwards they hold a number. An empty string means no findings.
TEST_F(Form1Test, AssistiveTechnologyReadsTheWindowAsItShows) {
  placeLinkLibrary();
  TForm1 window(host());
  ASSERT_TRUE(window.started());
  EXPECT_EQ(testsupport::AccessibilityFindings(&window), "");
  showActive(window);
  ASSERT_EQ(window.StTxtId->text(), QStringLiteral("1"));
  EXPECT_EQ(testsupport::AccessibilityFindings(&window), "");
}

TEST_F(Form1Test, TheChoiceIsShownAgainEachTimeTheWindowBecomesActive) {
  placeLinkLibrary();
  TForm1 window(host());
  showActive(window);
  // Moves to the second port, so that the text expected later is "2" and cannot be mistaken for
  // the choice of a fresh window.
  window.ButtonId->click();
  // Emptied behind the window's back; the stored choice is untouched, so only a refresh can bring
  // the texts back.
  window.StTxtId->clear();
  window.StTxtMode->clear();

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // Losing activation is an ActivationChange as well, but it must not refresh the texts. If it
  // did, the check after the reactivation would prove nothing.
  EXPECT_EQ(window.StTxtId->text(), QString());
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(window.StTxtId->text(), QStringLiteral("2"));
  EXPECT_EQ(window.StTxtMode->text(), QStringLiteral("0"));
}

// Keeps every notice of activation from the window, as a desktop that never
// activates it would.
class NoActivation : public QObject {
 public:
  // Returning true stops the event before it reaches the window's changeEvent. Show events still
  // pass, and they are the path under test.
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowActivate;
  }
};

TEST_F(Form1Test, TheChoiceIsShownAlsoWhenTheDesktopDoesNotActivateTheWindow) {
  placeLinkLibrary();
  TForm1 window(host());
  NoActivation noActivation;
  window.installEventFilter(&noActivation);
  window.show();
  // Waits for exposure, not activation, because the window is not to notice any activation here.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.StTxtId->text(), QStringLiteral("1"));
  EXPECT_EQ(window.StTxtMode->text(), QStringLiteral("0"));
}

// Five port clicks go once around and one further, to "2"; four mode clicks return to "0". The
// port is read again afterwards to show that the mode clicks left it alone, and the empty log
// shows that choosing makes no library call.
TEST_F(Form1Test, ComAndModeClicksStepThroughTheirValuesAndWrap) {
  placeLinkLibrary();
  TForm1 window(host());
  showActive(window);
  QStringList ports;
  for (int i = 0; i < 5; ++i) {
    window.ButtonId->click();
    ports << window.StTxtId->text();
  }
  EXPECT_EQ(ports, (QStringList{"2", "3", "4", "1", "2"}));
  QStringList modes;
  for (int i = 0; i < 4; ++i) {
    window.ButtonMode->click();
    modes << window.StTxtMode->text();
  }
  EXPECT_EQ(modes, (QStringList{"1", "2", "3", "0"}));
  EXPECT_EQ(window.StTxtId->text(), QStringLiteral("2"));
  EXPECT_EQ(calls(window), "");
}

// expected is the whole call log, so a missing, repeated or additional call fails the case too.
struct StartCase {
  const char* name;
  int portClicks;
  int modeClicks;
  const char* expected;
};

std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.name; }

class Form1Start : public Form1Test, public ::testing::WithParamInterface<StartCase> {};

// The log writes the mode first and then the port, counted from zero: one port click and two mode
// clicks show "2" and "2" in the window but give dlgSetup(2,1).
TEST_P(Form1Start, CallsTheDialogWithTheModeAndThePortShown) {
  placeLinkLibrary();
  TForm1 window(host());
  showActive(window);
  click(window.ButtonId, GetParam().portClicks);
  click(window.ButtonMode, GetParam().modeClicks);
  window.ButtonStart->click();
  EXPECT_EQ(calls(window), GetParam().expected);
}

// In the wrapped case five port clicks leave index 1 (5 mod 4) and six mode clicks leave mode 2 (6
// mod 4), so its call equals that of Com2Mode2.
INSTANTIATE_TEST_SUITE_P(Cases, Form1Start,
                         ::testing::Values(StartCase{"Com1Mode0", 0, 0, "dlgSetup(0,0);"},
                                           StartCase{"Com4Mode3", 3, 3, "dlgSetup(3,3);"},
                                           StartCase{"Com2Mode2", 1, 2, "dlgSetup(2,1);"},
                                           StartCase{"WrappedToCom2Mode2", 5, 6, "dlgSetup(2,1);"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The log is compared as readable text, the four arguments as raw bytes; only the bytes prove the
// encoding.
TEST_F(Form1Test, AboutPassesTheDesignedTextsInWindows1251) {
  placeLinkLibrary();
  TForm1 window(host());
  showActive(window);
  window.BtnTstAbout->click();
  EXPECT_EQ(calls(window), "about(И-ГО-ГО!);");
  // The last text is spelled out byte by byte, so this expectation does not rest on the same
  // conversion function as the other three.
  const std::vector<std::optional<QByteArray>> expected = {
      platform::toCp1251(QStringLiteral("Привет")), platform::toCp1251(QStringLiteral("Участникам")),
      platform::toCp1251(QStringLiteral("Автопробега!")), QByteArray("\xC8-\xC3\xCE-\xC3\xCE!")};
  EXPECT_EQ(aboutTexts(window), expected);
}

// An empty edit must arrive as a pointer to an empty text. A null pointer would come back as
// nullopt, which is not equal to an optional holding an empty QByteArray.
TEST_F(Form1Test, AboutPassesEmptiedEditsAsEmptyTexts) {
  placeLinkLibrary();
  TForm1 window(host());
  showActive(window);
  for (QLineEdit* edit : {window.EdATitle, window.EdAName, window.EdARem1, window.EdARem2}) {
    // Empties the edit by keyboard, as a user would, without calling clear.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    ASSERT_TRUE(edit->text().isEmpty());
  }
  window.BtnTstAbout->click();
  EXPECT_EQ(aboutTexts(window), (std::vector<std::optional<QByteArray>>(4, QByteArray(""))));
}

// Characters outside Windows-1251 become one question mark each and the rest keep their place. The
// long text shows that nothing is cut off, the quoted one that quotes, backslashes and percent
// signs pass unchanged.
TEST_F(Form1Test, AboutPassesTypedTextOfAnyScriptAndLength) {
  placeLinkLibrary();
  TForm1 window(host());
  showActive(window);
  // The edits start with their designed texts, and typing would add to them.
  window.EdATitle->clear();
  window.EdAName->clear();
  typeText(window.EdATitle, {QStringLiteral("Ω"), QStringLiteral("m"), QStringLiteral("e"), QStringLiteral("g"),
                             QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("Ж"), QStringLiteral("у"),
                             QStringLiteral("к")});
  typeText(window.EdAName, {QStringLiteral("中"), QStringLiteral("文"), QStringLiteral(" "),
                            QStringLiteral("\U0001F600")});
  window.EdARem1->setText(QString(20000, u'Я'));
  window.EdARem2->setText(QStringLiteral("\"quoted\" \\ 100%s"));
  window.BtnTstAbout->click();
  // Ω is replaced while "mega" and Жук survive. The emoji takes two UTF-16 units in a QString but
  // yields a single question mark. Я is the one byte DF, so 20000 letters make 20000 bytes.
  const std::vector<std::optional<QByteArray>> expected = {
      QByteArray("?mega \xC6\xF3\xEA"), QByteArray("?? ?"), QByteArray(20000, '\xDF'),
      QByteArray("\"quoted\" \\ 100%s")};
  EXPECT_EQ(aboutTexts(window), expected);
}

TEST_F(Form1Test, Button1DoesNothing) {
  placeLinkLibrary();
  TForm1 window(host());
  showActive(window);
  // The folder holds the copied library already, so the listing is compared before and after
  // instead of being expected empty.
  const QStringList before = QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  window.Button1->click();
  EXPECT_EQ(calls(window), "");
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
  EXPECT_EQ(window.StTxtId->text(), QStringLiteral("1"));
  EXPECT_EQ(window.StTxtMode->text(), QStringLiteral("0"));
}

// The size is read before the window is shown and the position after it. The accessible role must
// be that of a window, not of a plain container.
TEST_F(Form1Test, IsAFrameWithItsCaptionIconAndDesignedSizeAndPosition) {
  placeLinkLibrary();
  TForm1 window(host());
  EXPECT_EQ(window.objectName(), QStringLiteral("Form1"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("[DLGTEST 0.01] Выов диалогов zrvCLNK.dll (для отладки)"));
  EXPECT_FALSE(window.windowIcon().isNull());
  EXPECT_EQ(window.size(), QSize(639, 238));
  window.show();
  EXPECT_EQ(window.pos(), QPoint(327, 128));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Window);
}

// Compares relations between controls, not pixel positions, so fonts and styles may differ. The
// window has to be shown first, because the layouts place the controls only then.
TEST_F(Form1Test, ControlsStandWhereTheDesignPutsThem) {
  placeLinkLibrary();
  TForm1 window(host());
  showActive(window);
  // Maps each control into the window's coordinates. Controls inside a group box have positions
  // relative to the box, which could not be compared with those outside it.
  const auto at = [&window](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
  // The About group on the left half, the choice on the right.
  EXPECT_LT(at(window.GrBoxTstAbout).right(), at(window.ButtonStart).left());
  // At the designed width of 639 the group must begin left of 159.
  EXPECT_LT(at(window.GrBoxTstAbout).left(), window.width() / 4);
  // The two static texts side by side at the top, each above its button.
  EXPECT_EQ(at(window.StTxtId).top(), at(window.StTxtMode).top());
  EXPECT_LT(at(window.StTxtId).right(), at(window.StTxtMode).left());
  EXPECT_LT(at(window.StTxtId).bottom(), at(window.ButtonId).top());
  EXPECT_LT(at(window.StTxtMode).bottom(), at(window.ButtonMode).top());
  // Takes the horizontal centre of the text and the vertical centre of the button: the button
  // contains that point exactly when the text's centre lies over the button's width.
  EXPECT_TRUE(at(window.ButtonId).contains(QPoint(at(window.StTxtId).center().x(), at(window.ButtonId).center().y())));
  EXPECT_TRUE(
      at(window.ButtonMode).contains(QPoint(at(window.StTxtMode).center().x(), at(window.ButtonMode).center().y())));
  // The wide start button under both, the other group under it.
  EXPECT_LT(at(window.ButtonId).bottom(), at(window.ButtonStart).top());
  // Equality is allowed, since the start button spans the same two columns as the buttons above
  // it.
  EXPECT_LE(at(window.ButtonStart).left(), at(window.ButtonId).left());
  EXPECT_GE(at(window.ButtonStart).right(), at(window.ButtonMode).right());
  EXPECT_LT(at(window.ButtonStart).bottom(), at(window.GroupBox1).top());
  // The edits one under the other, each with its label to the left; the test
  // button at the foot of the group.
  const std::pair<const char*, QLineEdit*> rows[] = {
      {"LblATitle", window.EdATitle}, {"LblAName", window.EdAName}, {"LblARem1", window.EdARem1},
      {"LblARem2", window.EdARem2}};
  // Null for the first row, which has no edit above it to compare with.
  QLineEdit* above = nullptr;
  for (const auto& [labelName, edit] : rows) {
    auto* label = window.GrBoxTstAbout->findChild<QLabel*>(QString::fromLatin1(labelName));
    ASSERT_NE(label, nullptr) << labelName;
    // The buddy ties the label to its edit, for shortcuts and for assistive technology.
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_LT(at(label).right(), at(edit).left());
    if (above != nullptr) {
      EXPECT_LT(at(above).bottom(), at(edit).top());
    }
    above = edit;
  }
  EXPECT_LT(at(window.EdARem2).bottom(), at(window.BtnTstAbout).top());
  EXPECT_EQ(window.BtnTstAbout->parentWidget(), window.GrBoxTstAbout);
  EXPECT_EQ(window.Button1->parentWidget(), window.GroupBox1);
}

// name is the control's objectName and also the name of the test case, so it has to be unique and
// made of letters, digits or underscores.
struct ControlCase {
  const char* name;
  const char* caption;
};

std::ostream& operator<<(std::ostream& out, const ControlCase& c) { return out << c.name; }

class Form1Controls : public Form1Test, public ::testing::WithParamInterface<ControlCase> {};

// The window is not shown here, so the static texts are still empty and their accessible
// description has to speak for them.
TEST_P(Form1Controls, ExistWithTheirCaptionAndSayWhatTheyAreFor) {
  placeLinkLibrary();
  TForm1 window(host());
  const ControlCase& c = GetParam();
  // Found by objectName and not by the window's member, so the test also covers the name given to
  // each control.
  auto* widget = window.findChild<QWidget*>(QString::fromLatin1(c.name));
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(testsupport::captionOf(widget), QString::fromUtf8(c.caption));
  // A screen reader has a name or a description to read for each, also for
  // the static texts before they show a number.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(accessible, nullptr);
  EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty() && accessible->text(QAccessible::Description).isEmpty());
  // A line edit needs both: the name says which field it is, the description what its text is used
  // for.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    EXPECT_FALSE(edit->accessibleName().isEmpty());
    EXPECT_FALSE(edit->accessibleDescription().isEmpty());
  }
}

// The captions of StTxtId and StTxtMode are empty because the choice is written only when the
// window is shown. For the edits the caption is their designed text.
INSTANTIATE_TEST_SUITE_P(
    All, Form1Controls,
    ::testing::Values(ControlCase{"StTxtId", ""}, ControlCase{"StTxtMode", ""}, ControlCase{"ButtonId", "COM"},
                      ControlCase{"ButtonMode", "Режим"}, ControlCase{"ButtonStart", "Вызов диалога"},
                      ControlCase{"GrBoxTstAbout", "О программе"}, ControlCase{"LblATitle", "Title"},
                      ControlCase{"EdATitle", "Привет"}, ControlCase{"LblAName", "Name"},
                      ControlCase{"EdAName", "Участникам"}, ControlCase{"LblARem1", "Rem1"},
                      ControlCase{"EdARem1", "Автопробега!"}, ControlCase{"LblARem2", "Rem2"},
                      ControlCase{"EdARem2", "И-ГО-ГО!"},
                      ControlCase{"BtnTstAbout", "Тест функции \"О программе\""},
                      ControlCase{"GroupBox1", "Разная чушь"}, ControlCase{"Button1", "Запись в файл"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
