// The clock offset measured through the real link library against ctlemu on
// a pseudo-terminal, its clock set off by a known offset. No window.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "ctlaccess/services/clock_offset.h"
#include "tests/support/emulator_process.h"
#include "tests/support/scripted_prompts.h"

namespace {

// Builds a program folder with the link library in it and drives the program's state directly,
// with scripted boxes in place of a user.
class ClockOffsetEndToEnd : public ::testing::Test {
 protected:
  ClockOffsetEndToEnd() {
    // Values inherited from the surrounding environment would otherwise decide which line and
    // settings the test uses. The settings path then points into the temporary folder, where no
    // such file is created.
    for (const char* name : {"ZRV_DIR", "ZRVCLNK_COM2"}) ::unsetenv(name);
    ::setenv("ZRVCLNK_INI", QFile::encodeName(program_.filePath(QStringLiteral("zrvCLNK.ini"))).constData(), 1);
    QFile::copy(QStringLiteral(ZRVCLNK_MODULE_PATH), program_.filePath(QStringLiteral("zrvCLNK.so")));
  }
  ~ClockOffsetEndToEnd() override {
    // The state goes first, while the variables and the boxes, messages and dialogs it points to
    // still exist.
    state_.reset();
    for (const char* name : {"ZRVCLNK_INI", "ZRVCLNK_COM2"}) ::unsetenv(name);
  }

  // The emulator must already run, since its line is mapped here before the state starts and opens
  // the link.
  ctlaccess::ProgramState& openOn(const QString& line) {
    ::setenv("ZRVCLNK_COM2", QFile::encodeName(line).constData(), 1);
    state_ = std::make_unique<ctlaccess::ProgramState>(ctlaccess::ProgramHost{
        platform::ProgramLocation::fromPath(program_.filePath(QStringLiteral("ctlaccess"))), &boxes_, &pending_,
        &dialogs_});
    EXPECT_TRUE(state_->Start());
    // 1 is COM2, the line mapped above.
    state_->link.Port = 1;
    state_->panel().SBtnComOpenCloseClick();
    EXPECT_EQ(state_->link.IsOpen, 1);
    return *state_;
  }

  QTemporaryDir program_;
  testsupport::ScriptedMessageBoxes boxes_;
  platform::QtPendingMessages pending_;
  testsupport::ScriptedFileDialogs dialogs_;
  std::unique_ptr<ctlaccess::ProgramState> state_;
};

// The same offset twice, as the emulator's argument and as the number compared; the two must
// agree.
struct KnownOffset {
  const char* offset;
  double seconds;
};

class ClockOffsetAgainstTheEmulator : public ClockOffsetEndToEnd,
                                      public ::testing::WithParamInterface<KnownOffset> {};

TEST_P(ClockOffsetAgainstTheEmulator, IsWithinTheUncertaintyItGives) {
  testsupport::EmulatorProcess emulator;
  ASSERT_TRUE(emulator.start({QStringLiteral("--clock-offset"), QString::fromLatin1(GetParam().offset)}))
      << emulator.errorText().toStdString();
  ctlaccess::ProgramState& state = openOn(emulator.linkPath());
  const auto measured = ctlaccess::MeasureClockOffset(state);
  ASSERT_TRUE(measured) << measured.failure().text.toStdString();
  // The true offset must lie within the measured one plus or minus its uncertainty: with 2.5 and
  // an uncertainty of 0.1, results from 2.4 to 2.6 pass.
  EXPECT_LE(std::abs(measured->offset - GetParam().seconds), measured->uncertainty)
      << measured->offset << " ± " << measured->uncertainty << " from " << measured->reads << " reads";
  EXPECT_LT(measured->uncertainty, 0.5) << "the change of the second was timed, not the second alone taken";
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(state.link.Busy, 0);
}

// One offset is longer than a second and one is a negative fraction of a second, which whole
// seconds alone could not show.
INSTANTIATE_TEST_SUITE_P(Offsets, ClockOffsetAgainstTheEmulator,
                         ::testing::Values(KnownOffset{"2.5", 2.5}, KnownOffset{"-0.3", -0.3}));

TEST_F(ClockOffsetEndToEnd, AControllerThatDoesNotAnswerGivesTheReadsFailure) {
  testsupport::EmulatorProcess emulator;
  ASSERT_TRUE(emulator.start({QStringLiteral("--silent-object"), QStringLiteral("0x0C02")}))
      << emulator.errorText().toStdString();
  ctlaccess::ProgramState& state = openOn(emulator.linkPath());
  // No to the repeat question lets the read end in a failure instead of being tried again.
  boxes_.setFallback(platform::BoxAnswer::No);
  const auto measured = ctlaccess::MeasureClockOffset(state);
  ASSERT_FALSE(measured);
  EXPECT_EQ(measured.failure().kind, ctlaccess::FailureClass::NoAnswer);
  // The link is released after a failure as well.
  EXPECT_EQ(state.link.Busy, 0);
}

}  // namespace
