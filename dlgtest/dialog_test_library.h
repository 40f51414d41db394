#pragma once
// The two link library functions the dialog test tool binds, and its two
// calls of them. The results of both calls are not looked at: whatever the
// library shows is the outcome.
#include <QString>
#include <cstdint>

#include "dlgtest/dialog_test_state.h"
#include "link/zrvclnk_api.h"
#include "platform/message_box.h"
#include "platform/program_location.h"

namespace dlgtest {

struct DialogTestLibrary {
  void* handle = nullptr;
  ZrvDlgSetupFunction dlgSetup = nullptr;
  ZrvAboutFunction about = nullptr;
};

// Finds and loads the link library and binds _zrvCL_fDlgSetup and _zrv_about,
// in that order. On failure the binding's error box has been shown (the "not
// found" text worded for dlgtest) and the result is not 0; the library must
// then not be used.
int32_t BindDialogTestLibrary(DialogTestLibrary& library, const platform::ProgramLocation& program,
                              platform::MessageBoxes* boxes);

// The library's dialog in the chosen mode for the chosen port.
void CallDialog(const DialogTestLibrary& library, const DialogTestState& state);

struct AboutTexts {
  QString title;
  QString name;
  QString remark1;
  QString remark2;
};

// The library's About box with the four texts, each passed as zero-terminated
// Windows-1251 (an empty text as "", never as a null pointer).
void CallAbout(const DialogTestLibrary& library, const AboutTexts& texts);

}  // namespace dlgtest
