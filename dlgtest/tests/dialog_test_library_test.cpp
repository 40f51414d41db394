/*
 * Checks what reaches the link library and how binding ends. The call tests put recording
 * functions in the place of the library's and read what these stored in the one global `recorded`,
 * which recordingLibrary clears first. The binding tests copy a library into a temporary program
 * folder, load it and compare the result, the pointers and the message box shown.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "dlgtest/dialog_test_library.h"
#include "tests/support/scripted_prompts.h"

namespace {

using dlgtest::AboutTexts;
using dlgtest::DialogTestLibrary;
using dlgtest::DialogTestState;

// What the recording functions below were last called with.
struct Recorded {
  // -1 is passed by no test, so a call that never came shows up as a mismatch.
  int32_t mode = -1;
  int32_t port = -1;
  // Empty when About was not called or got a null pointer for that text.
  std::array<std::optional<std::string>, 4> about;
};
// Global because the library's functions are plain pointers, which can carry no state of their
// own.
Recorded recorded;

int32_t recordDialog(int32_t mode, int32_t port) {
  recorded.mode = mode;
  recorded.port = port;
  return 0;
}

int32_t recordAbout(const char* title, const char* name, const char* remark1, const char* remark2) {
  const char* texts[] = {title, name, remark1, remark2};
  for (std::size_t i = 0; i < recorded.about.size(); ++i) {
    // Building a std::string from a null pointer is undefined, so null is kept apart as an empty
    // optional, distinct from "".
    recorded.about[i] = texts[i] == nullptr ? std::nullopt : std::optional<std::string>(texts[i]);
  }
  return 0;
}

DialogTestLibrary recordingLibrary() {
  recorded = {};
  DialogTestLibrary library;
  library.dlgSetup = &recordDialog;
  library.about = &recordAbout;
  return library;
}

// Mode and port are both int32_t, so swapped arguments would compile; the values 3 and 1 differ to
// show it.
TEST(CallDialog, PassesTheModeFirstAndThenThePort) {
  const DialogTestLibrary library = recordingLibrary();
  DialogTestState state;
  state.portIndex = 1;
  state.dialogMode = 3;
  dlgtest::CallDialog(library, state);
  EXPECT_EQ(recorded.mode, 3);
  EXPECT_EQ(recorded.port, 1);
}

struct AboutCase {
  const char* name;
  AboutTexts texts;
  std::array<std::string, 4> expected;  // the bytes each text reaches the library as
};

// Lets gtest print a failing case by its name.
std::ostream& operator<<(std::ostream& out, const AboutCase& c) { return out << c.name; }

// Shares its name with the function under test, which is therefore written as dlgtest::CallAbout.
class CallAbout : public ::testing::TestWithParam<AboutCase> {};

TEST_P(CallAbout, PassesEachTextAsZeroTerminatedWindows1251) {
  const AboutCase& c = GetParam();
  const DialogTestLibrary library = recordingLibrary();
  dlgtest::CallAbout(library, c.texts);
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    // Stops here on an empty optional, as the next line reads its value.
    ASSERT_TRUE(recorded.about[i].has_value()) << "text " << i << " was passed as a null pointer";
    EXPECT_EQ(*recorded.about[i], c.expected[i]) << "text " << i;
  }
}

// Each Ж becomes the single byte C6; the "!" at the end shows that nothing was cut off.
const QString kLongText = QString(40000, QChar(0x0416)) + QStringLiteral("!");  // "ЖЖЖ…!"

// The emoji takes two QChars but gives one question mark. In the last text "\xB9" and "1" are
// separate literals, because a hex escape would take the 1 as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallAbout,
    ::testing::Values(
        AboutCase{"TheDesignedTexts",
                  {QStringLiteral("Привет"), QStringLiteral("Участникам"), QStringLiteral("Автопробега!"),
                   QStringLiteral("И-ГО-ГО!")},
                  {"\xCF\xF0\xE8\xE2\xE5\xF2", "\xD3\xF7\xE0\xF1\xF2\xED\xE8\xEA\xE0\xEC",
                   "\xC0\xE2\xF2\xEE\xEF\xF0\xEE\xE1\xE5\xE3\xE0!", "\xC8-\xC3\xCE-\xC3\xCE!"}},
        AboutCase{"EmptyTextsAreEmptyNotMissing", {QString(), QStringLiteral(""), QString(), QString()}, {"", "", "", ""}},
        AboutCase{"CharactersOutsideTheCodePageBecomeQuestionMarks",
                  {QStringLiteral("Ωmega"), QStringLiteral("中文 ok"), QStringLiteral("a\U0001F600b"),
                   QStringLiteral("Ёё №1 € «»")},
                  {"?mega", "?? ok", "a?b", "\xA8\xB8 \xB9" "1 \x88 \xAB\xBB"}},
        AboutCase{"ALongTextArrivesWholeAndEndsWhereItShould",
                  {kLongText, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                  {std::string(40000, '\xC6') + "!", "x", "y", "z"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Binding from a program folder of its own, through the real dlopen.
struct BindingCase {
  const char* name;
  const char* library;  // copied beside the program, or null for none
  // 0 when bound, -4 when no library was found, otherwise the place in the table, from 1, of the
  // missing function.
  int32_t result;
  const char* boxText;  // null: no box
  // Not looked at when boxText is null.
  platform::BoxType boxType;
};

std::ostream& operator<<(std::ostream& out, const BindingCase& c) { return out << c.name; }

class BindDialogTestLibrary : public ::testing::TestWithParam<BindingCase> {
 protected:
  // The variable names a further folder to look in, where a library could turn up and spoil the
  // case that expects none.
  void SetUp() override { ::unsetenv("ZRV_DIR"); }

  QTemporaryDir folder_;
  testsupport::ScriptedMessageBoxes boxes_;
};

TEST_P(BindDialogTestLibrary, BindsItsTwoFunctionsOrShowsWhyNot) {
  const BindingCase& c = GetParam();
  if (c.library != nullptr) {
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(c.library), folder_.filePath(QStringLiteral("zrvCLNK.so"))));
  }
  // No program file is needed there; the path only says which folder is the program's.
  const auto program = platform::ProgramLocation::fromPath(folder_.filePath(QStringLiteral("dlgtest")));

  DialogTestLibrary library;
  EXPECT_EQ(dlgtest::BindDialogTestLibrary(library, program, &boxes_), c.result);

  // A bound library shows no box and leaves the handle and both functions set.
  if (c.boxText == nullptr) {
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_NE(library.handle, nullptr);
    EXPECT_NE(library.dlgSetup, nullptr);
    EXPECT_NE(library.about, nullptr);
    return;
  }
  // After a failure the handle is null, also when the library was found but lacked a function.
  EXPECT_EQ(library.handle, nullptr);
  // Has to stop the test on a mismatch, since the first box is read next.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("dlgtest: Загрузка DLL - \"zrvCLNK.so\""));
  EXPECT_EQ(boxes_.shown[0].text, QString::fromUtf8(c.boxText));
  EXPECT_EQ(boxes_.shown[0].type, c.boxType);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BindDialogTestLibrary,
    ::testing::Values(
        BindingCase{"TheFullLibrary", STAND_IN_LINK_FULL, 0, nullptr, platform::BoxType::Error},
        // dlgtest needs only its two functions.
        BindingCase{"ALibraryLackingAFunctionDlgtestDoesNotUse", STAND_IN_LINK_NO_SET_EVENT, 0, nullptr,
                    platform::BoxType::Error},
        BindingCase{"NoLibraryAnywhere", nullptr, -4, "ОШИБКА вышла!\n\n Не смог найти библиотеку (DLL).\n",
                    platform::BoxType::Error},
        BindingCase{"ALibraryWithoutAbout", STAND_IN_LINK_NO_ABOUT, 2,
                    "ОШИБКА вышла!\n\n В библиотеке нет имени:\n\"_zrv_about\"\n", platform::BoxType::Warning},
        // Both are missing: the first of the table is named.
        BindingCase{"ALibraryWithNeither", FOREIGN_LIBRARY, 1,
                    "ОШИБКА вышла!\n\n В библиотеке нет имени:\n\"_zrvCL_fDlgSetup\"\n", platform::BoxType::Warning}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
