/*
 * Steps the port and the mode round their ranges and words them for the window.
 */
#include "dlgtest/dialog_test_state.h"

namespace dlgtest {
namespace {

// Expects 0 to `last`: with last 3, 2 gives 3 and 3 gives 0.
int32_t stepWrapping(int32_t value, int32_t last) { return value + 1 > last ? 0 : value + 1; }

}  // namespace

void DialogTestState::NextPort() { portIndex = stepWrapping(portIndex, kLastPortIndex); }

void DialogTestState::NextMode() { dialogMode = stepWrapping(dialogMode, kLastDialogMode); }

QString PortText(const DialogTestState& state) { return QString::number(state.portIndex + 1); }

QString ModeText(const DialogTestState& state) { return QString::number(state.dialogMode); }

}  // namespace dlgtest
