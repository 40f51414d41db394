#pragma once
// The supply readings: voltage, frequency and a temperature, shown in one line
// beside the button "Питание".
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "ctlaccess/core/program_state.h"

namespace ctlaccess {

// The answer of object ObjPower: three little-endian IEEE 754 single-precision
// numbers, shown as they come.
struct PowerReadings {
  static constexpr std::size_t Size = 12;

  float voltage = 0;
  float frequency = 0;
  float temperature = 0;

  static PowerReadings fromBytes(std::span<const uint8_t, Size> bytes);
};

// StTxtU: "Uпит=230.50,  Fпит= 50.00,  tв.к= 35.25" (U, F and t Latin).
QString FormatPowerReadings(const PowerReadings& readings);

// The readings behind "Питание": the text is emptied first, so a failed
// request never leaves an old reading on screen.
void BtnUClick(ProgramState& state, const std::function<void(const QString& text)>& showText);

}  // namespace ctlaccess
