#pragma once
// The supply readings: voltage, frequency and a temperature, shown in one line
// beside the button "Питание".
#include <QString>
#include <functional>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"
#include "wire/objects.h"

namespace ctlaccess {

// Object ObjPower as it travels; the values are shown as they come.
using wire::PowerReadings;

// StTxtU: "Uпит=230.50,  Fпит= 50.00,  tв.к= 35.25" (U, F and t Latin).
QString FormatPowerReadings(const PowerReadings& readings);

// The controller's supply readings.
Outcome<PowerReadings> ReadPowerReadings(ProgramState& state);

// The readings behind "Питание": the text is emptied first, so a failed
// request never leaves an old reading on screen.
void BtnUClick(ProgramState& state, const std::function<void(const QString& text)>& showText);

}  // namespace ctlaccess
