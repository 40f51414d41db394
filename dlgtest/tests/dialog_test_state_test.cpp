/*
 * Checks the choice of port and mode without a window: stepping one value wraps around after its
 * fourth and leaves the other as it was.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "dlgtest/dialog_test_state.h"

namespace {

using dlgtest::DialogTestState;

TEST(DialogTestState, AFreshChoiceShowsCom1AndMode0) {
  const DialogTestState state;
  EXPECT_EQ(dlgtest::PortText(state), QStringLiteral("1"));
  EXPECT_EQ(dlgtest::ModeText(state), QStringLiteral("0"));
}

// The shown port is portIndex plus one, so five steps take the index through 1, 2, 3, 0, 1 and end
// on the text "2".
TEST(DialogTestState, ThePortRunsFromOneToFourAndAroundLeavingTheModeAlone) {
  DialogTestState state;
  state.dialogMode = 2;
  QStringList shown;
  for (int click = 0; click < 5; ++click) {
    state.NextPort();
    shown << dlgtest::PortText(state);
  }
  EXPECT_EQ(shown, (QStringList{"2", "3", "4", "1", "2"}));
  EXPECT_EQ(state.portIndex, 1);
  EXPECT_EQ(state.dialogMode, 2);
}

// The port starts at its last index, 3, so a stray port step would show as a wrap to 0.
TEST(DialogTestState, TheModeRunsFromZeroToThreeAndAroundLeavingThePortAlone) {
  DialogTestState state;
  state.portIndex = 3;
  QStringList shown;
  for (int click = 0; click < 5; ++click) {
    state.NextMode();
    shown << dlgtest::ModeText(state);
  }
  EXPECT_EQ(shown, (QStringList{"1", "2", "3", "0", "1"}));
  EXPECT_EQ(state.portIndex, 3);
}

}  // namespace
