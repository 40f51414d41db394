/*
 * Runs the linktest window against the link library and a serial line, with either an emulated
 * controller or a scripted answerer on the far end. The fixture prepares a temporary program
 * folder and points COM2 at a device through the environment. A test maps the port, has window()
 * build the main window, opens the link, fills in the read fields and clicks the read button. It
 * then checks the status line, the grid, the recorded message boxes and the library's own open
 * state. The port is mapped before the window is first built in each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <bit>
#include <cstdlib>
#include <memory>

#include "link/variable_read.h"
#include "linktest/tests/answering_line.h"
#include "linktest/window/main_window.h"
#include "platform/cp1251_qt.h"
#include "tests/support/emulator_process.h"
#include "tests/support/scripted_prompts.h"
#include "wire/frame_codec.h"
#include "wire/protocol.h"

namespace {

using Bytes = std::vector<uint8_t>;
using linktest::TFrmMain;

// linktest as a user meets it: a program folder of its own with the real
// zrvCLNK.so beside the program, and COM2 mapped to the line under test.
class LinktestEndToEnd : public ::testing::Test {
 protected:
  // Values inherited from the shell are dropped first, so a test starts from the same environment
  // wherever it runs. The library is copied here because window() builds the window later and
  // expects it to start.
  LinktestEndToEnd() {
    ::unsetenv("ZRV_DIR");
    ::unsetenv("ZRVCLNK_INI");
    ::unsetenv("ZRVCLNK_COM2");
    QFile::copy(QStringLiteral(ZRVCLNK_MODULE_PATH), program_.filePath(QStringLiteral("zrvCLNK.so")));
  }
  ~LinktestEndToEnd() override {
    // Member order alone would destroy the window first among the members, but still after this
    // body. The explicit reset ends it while the COM2 mapping is still set.
    window_.reset();
    ::unsetenv("ZRVCLNK_COM2");
  }

  // Starts the emulator with `arguments` and maps COM2 to it.
  void startController(const QStringList& arguments) {
    // A failed assertion in a helper returns from the helper and not from the test, so the test
    // body still runs on and reports further failures.
    ASSERT_TRUE(emulator_.start(arguments)) << emulator_.errorText().toStdString();
    mapCom2(emulator_.linkPath());
  }
  // The last argument makes setenv replace an earlier mapping, so the latest call counts.
  static void mapCom2(const QString& device) { ::setenv("ZRVCLNK_COM2", QFile::encodeName(device).constData(), 1); }

  // Built on first use, so that a test can set the mapping before the window and its library come
  // to life. Later calls return the same window.
  TFrmMain& window() {
    if (!window_) {
      const auto program = platform::ProgramLocation::fromPath(program_.filePath(QStringLiteral("linktest")));
      window_ = std::make_unique<TFrmMain>(linktest::MainWindowHost{program, &boxes_});
      EXPECT_TRUE(window_->started());
    }
    return *window_;
  }
  // The library gives its texts in CP1251. Asking it for the expected text keeps its wording out
  // of the tests, which then depend on the code alone.
  QString libraryText(int32_t code) { return platform::fromCp1251(window().library().functions.err2str(code)); }
  // The column comes first, and row 0 holds the headers, so values start at row 1.
  QString cell(int column, int row) { return window().test()->grid().Cell(column, row); }

  void openLink() {
    // The same button opens and closes, so this helper needs a closed port when it is called.
    window().SBtnComOpenClose->click();
    ASSERT_EQ(window().StTxtStae->text(), QStringLiteral(" [COM2] Открыть: Ok"));
  }
  void read(const QString& startVariable, const QString& byteCount) {
    window().EdNVar->setText(startVariable);
    window().EdNumBytes->setText(byteCount);
    window().SBtnRead->click();
  }
  void expectOneBlankRow() {
    // The count includes the header row, so 2 means the headers and one row. A blank cell holds a
    // single space, which differs from the empty cells of a new grid.
    ASSERT_EQ(window().test()->grid().RowCount(), 2);
    for (int column = 0; column < 5; ++column) EXPECT_EQ(cell(column, 1), QStringLiteral(" "));
  }

  testsupport::EmulatorProcess emulator_;
  testsupport::ScriptedMessageBoxes boxes_;

 private:
  // Members are destroyed in reverse order, so the window goes before the folder its library was
  // loaded from and before boxes_, to which its host holds a pointer.
  QTemporaryDir program_;
  std::unique_ptr<TFrmMain> window_;
};

TEST_F(LinktestEndToEnd, AFreshStartShowsThePortAndTheStartValues) {
  startController({});
  auto& w = window();
  EXPECT_EQ(w.StTxtComName->text(), QStringLiteral(" COM2"));
  EXPECT_EQ(w.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
  EXPECT_EQ(w.EdIDNet->text(), QStringLiteral("33"));
  EXPECT_EQ(w.EdNumBytes->text(), QStringLiteral("128"));
  EXPECT_EQ(w.EdNVar->text(), QStringLiteral("0"));
  EXPECT_TRUE(w.SBtnComSet->isEnabled());
  EXPECT_FALSE(w.SBtnRead->isEnabled());
  EXPECT_EQ(w.StTxtStae->text(), QString());
  // Port numbers count from 0 here: 1 is the port shown as COM2.
  EXPECT_EQ(w.library().functions.isOpen(1), 0) << "nothing is opened at start";
}

TEST_F(LinktestEndToEnd, OpenAndCloseShowWhatTheLibraryReports) {
  startController({});
  auto& w = window();
  openLink();
  EXPECT_EQ(w.SBtnComOpenClose->text(), QStringLiteral("Закрыть"));
  EXPECT_FALSE(w.SBtnComSet->isEnabled());
  EXPECT_TRUE(w.SBtnRead->isEnabled());
  // The port name takes the colour of an input field as the sign of an open port.
  EXPECT_EQ(w.StTxtComName->palette().color(QPalette::Window), w.palette().color(QPalette::Base));
  EXPECT_EQ(w.library().functions.isOpen(1), 1);

  w.SBtnComOpenClose->click();
  EXPECT_EQ(w.StTxtStae->text(), QStringLiteral(" [COM2] Закрыть: Ok"));
  EXPECT_EQ(w.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
  EXPECT_TRUE(w.SBtnComSet->isEnabled());
  EXPECT_FALSE(w.SBtnRead->isEnabled());
  EXPECT_EQ(w.library().functions.isOpen(1), 0);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(LinktestEndToEnd, AReadShowsTheControllersVariablesInAllFourForms) {
  startController({QStringLiteral("--log")});
  openLink();
  read(QStringLiteral("256"), QStringLiteral("16"));

  EXPECT_EQ(window().StTxtStae->text(), QStringLiteral(" [COM2] Запрос переменных: Ok"));
  // The logged request is 21 for network number 33, 02 for the read, 00 01 for variable 256 and 10
  // 00 for 16 bytes, both numbers low byte first.
  EXPECT_TRUE(emulator_.errorLog().contains(QStringLiteral("21 02 00 01 10 00"), Qt::CaseInsensitive))
      << emulator_.errorLog().toStdString();
  // 16 bytes are four values of four bytes, and the header row makes five.
  ASSERT_EQ(window().test()->grid().RowCount(), 5);
  EXPECT_EQ(cell(0, 1), QStringLiteral("    1 :   256 "));
  // The emulator's variable 256 holds 256.5, whose single-precision bits are 43804000, or
  // 1132478464 in decimal. The four value columns show these same 32 bits.
  EXPECT_EQ(cell(1, 1), QStringLiteral(" 256.5 "));
  EXPECT_EQ(cell(2, 1), QStringLiteral(" 1132478464 "));
  EXPECT_EQ(cell(3, 1), QStringLiteral(" 01000011-10000000-01000000-00000000 "));
  EXPECT_EQ(cell(4, 1), QStringLiteral(" 43804000 "));
  EXPECT_EQ(cell(0, 4), QStringLiteral("    4 :   259 "));
  EXPECT_EQ(cell(1, 4), QStringLiteral(" 259.5 "));
  EXPECT_EQ(cell(4, 4), QStringLiteral(" 4381C000 "));
  EXPECT_TRUE(window().SBtnRead->isEnabled());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(LinktestEndToEnd, AWholeKilobyteFillsTheBufferAndNumbersRunPast65535) {
  startController({});
  openLink();
  read(QStringLiteral("65500"), QStringLiteral("1024"));
  EXPECT_EQ(window().StTxtStae->text(), QStringLiteral(" [COM2] Запрос переменных: Ok"));
  // 1024 / 4 gives 256 values plus the header row. The last one is number 65500 + 255 = 65755,
  // beyond 16 bits, and must not wrap round.
  ASSERT_EQ(window().test()->grid().RowCount(), 257);
  EXPECT_EQ(cell(0, 256), QStringLiteral("  256 : 65755 "));
  EXPECT_EQ(cell(1, 256), QStringLiteral(" 65755.5 "));
}

TEST_F(LinktestEndToEnd, ASilentControllerGivesTheLibrarysTimeOutTextAndNoBox) {
  // The silent object is the number the read starts from, so the port opens normally and just the
  // read runs into the time-out.
  startController({QStringLiteral("--silent-object"), QStringLiteral("256")});
  openLink();
  read(QStringLiteral("256"), QStringLiteral("16"));
  EXPECT_EQ(window().StTxtStae->text(), QStringLiteral(" [COM2] Запрос переменных: ") + libraryText(-13));
  expectOneBlankRow();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(window().SBtnRead->isEnabled());
}

TEST_F(LinktestEndToEnd, AFailedOpenShowsTheBoxUnderThePort) {
  mapCom2(QStringLiteral("/dev/nonexistent-serial-port"));
  auto& w = window();
  w.SBtnComOpenClose->click();
  // The code is the one a failed open of this device must give. An empty text would let the
  // comparisons below pass without showing a reason, hence the check that follows.
  const QString text = libraryText(-6);
  EXPECT_FALSE(text.isEmpty());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("[COM2] ") + text + u'\n');
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("linktest v1.0"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
  EXPECT_EQ(w.StTxtStae->text(), QStringLiteral(" [COM2] Открыть: ") + text);
  EXPECT_EQ(w.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
  EXPECT_FALSE(w.SBtnRead->isEnabled());
}

TEST_F(LinktestEndToEnd, ChoosingTheSamePortInThePortDialogStillClosesIt) {
  startController({});
  auto& w = window();
  openLink();

  // The library's port dialog comes up with COM2 marked; the user takes it.
  bool chosen = false;
  QTimer chooser;
  chooser.setInterval(10);
  // The dialog is modal, so the click that opens it does not return until it is closed. The timer
  // fires inside the dialog's event loop and does nothing until the expected dialog is the active
  // one.
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != QStringLiteral("DlgPortChoice")) return;
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("TblPorts"));
    // Row 1 is COM2. The result is kept and checked after the click, since the lambda cannot end
    // the test itself.
    chosen = table != nullptr && table->currentRow() == 1;
    dialog->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
    chooser.stop();
  });
  chooser.start();
  w.BtBtnSelCom->click();

  EXPECT_TRUE(chosen);
  // After the choice the status holds just the port prefix, with no operation or result behind it.
  EXPECT_EQ(w.StTxtStae->text(), QStringLiteral(" [COM2] "));
  EXPECT_EQ(w.SBtnComOpenClose->text(), QStringLiteral("Открыть"));
  EXPECT_FALSE(w.SBtnRead->isEnabled());
  EXPECT_EQ(w.library().functions.isOpen(1), 0);
}

// Answers a test's line gives to a read of 16 bytes, as line bytes.
Bytes frameOf(Bytes payload) { return wire::encodeFrame(payload); }
// Copies the head from the request, so the answer matches it apart from the network number and
// data size passed in. The request must hold at least kObjectDataOffset bytes.
Bytes answerWithData(std::span<const uint8_t> request, std::size_t dataBytes, uint8_t netNumber) {
  Bytes payload(request.begin(), request.begin() + wire::kObjectDataOffset);
  payload[wire::kNetworkOffset] = netNumber;
  payload.resize(wire::kObjectDataOffset + dataBytes, 0x5A);
  return frameOf(payload);
}

struct BadAnswerCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  Bytes (*reply)(std::span<const uint8_t> request);
  int32_t code;  // kCodeWrongAnswerLength, or the library's code
};

std::ostream& operator<<(std::ostream& out, const BadAnswerCase& c) { return out << c.name; }

class BadAnswers : public LinktestEndToEnd, public ::testing::WithParamInterface<BadAnswerCase> {};

TEST_P(BadAnswers, EndInAStatusTextAndOneBlankRow) {
  const BadAnswerCase& c = GetParam();
  // The line is local to the body and is gone before the fixture destroys the window.
  linktest::testing::AnsweringLine line(c.reply);
  ASSERT_TRUE(line.isValid());
  mapCom2(line.devicePath());
  openLink();
  read(QStringLiteral("0"), QStringLiteral("16"));

  // The wrong length is found by linktest, which has its own text for it. The other codes come
  // from the library along with their texts.
  const QString result = c.code == linklib::kCodeWrongAnswerLength
                             ? QStringLiteral("Размер ответа не соответствует запросу")
                             : libraryText(c.code);
  EXPECT_EQ(window().StTxtStae->text(), QStringLiteral(" [COM2] Запрос переменных: ") + result);
  expectOneBlankRow();
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_TRUE(window().SBtnRead->isEnabled());
}

// The test asks for 16 bytes, so 15, 17 and 0 data bytes are well-formed frames of the wrong
// length. The remaining cases end in a library error code.
INSTANTIATE_TEST_SUITE_P(
    Line, BadAnswers,
    ::testing::Values(
        BadAnswerCase{"OneByteShort", [](std::span<const uint8_t> r) { return answerWithData(r, 15, r[0]); },
                      linklib::kCodeWrongAnswerLength},
        BadAnswerCase{"OneByteLong", [](std::span<const uint8_t> r) { return answerWithData(r, 17, r[0]); },
                      linklib::kCodeWrongAnswerLength},
        BadAnswerCase{"HeadOnly", [](std::span<const uint8_t> r) { return answerWithData(r, 0, r[0]); },
                      linklib::kCodeWrongAnswerLength},
        BadAnswerCase{"LargerThanTheBuffer",
                      [](std::span<const uint8_t> r) {
                        return answerWithData(r, wire::kMaxObjectData, r[0]);
                      },
                      -17},
        BadAnswerCase{"AnotherNetworkNumber",
                      [](std::span<const uint8_t> r) { return answerWithData(r, 16, static_cast<uint8_t>(r[0] + 1)); },
                      -15},
        BadAnswerCase{"ErrorAnswer",
                      [](std::span<const uint8_t> r) {
                        // An error answer has no object head: it is the network number, the
                        // function with the error flag set, and the error code.
                        return frameOf({r[0], static_cast<uint8_t>(r[1] | wire::kErrorFlag),
                                        static_cast<uint8_t>(wire::ErrorCode::BadLength)});
                      },
                      -22},
        BadAnswerCase{"Garbage",
                      [](std::span<const uint8_t>) {
                        // These bytes go out as they stand, without encodeFrame. A start byte
                        // after the junk makes the receiver meet the beginning of a frame that
                        // never becomes a valid one.
                        return Bytes{'g', 'a', 'r', 'b', 'a', 'g', 'e', wire::kStartByte, 0x13, 0x00, 0x00, 0xFF};
                      },
                      -16}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
