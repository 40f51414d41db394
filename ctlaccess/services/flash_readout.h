#pragma once
// Reading the controller's software image (the system area of its FLASH) into
// a file, through the common transfer with its staging file and save step.
#include <QString>
#include <cstdint>

#include "ctlaccess/core/program_state.h"

namespace ctlaccess {

// The two image sizes taken without a question.
inline constexpr uint32_t StandardFlashSize = 0x80000;  // 512 KiB
inline constexpr uint32_t AltFlashSize = 0x90000;       // 576 KiB

// The software image button: size request, the question about an odd size,
// one read phase, and on saving the file enters the journal history and
// becomes the journal tab's last file.
void SBtnGetClick(ProgramState& state);

}  // namespace ctlaccess
