/*
 * Fills a DialogTestLibrary with the link library's two functions and passes the tool's state and
 * texts to them. BindDialogTestLibrary has to succeed first, since both calls go through the
 * pointers untested.
 */
#include "dlgtest/dialog_test_library.h"

#include "link/binding.h"
#include "platform/cp1251_qt.h"

namespace dlgtest {

int32_t BindDialogTestLibrary(DialogTestLibrary& library, const platform::ProgramLocation& program,
                              platform::MessageBoxes* boxes) {
  // The order decides which name is reported when both are missing; the null pair ends the table.
  const linklib::FunctionTableEntry table[] = {{ZRV_NAME_DLG_SETUP, linklib::slot(library.dlgSetup)},
                                               {ZRV_NAME_ABOUT, linklib::slot(library.about)},
                                               {nullptr, nullptr}};
  const linklib::BindingHost host{program, boxes, linklib::kNotFoundTextDlgtest};
  return linklib::LoadAndBindLibrary(linklib::kLinkLibraryFileName, &library.handle, table, true, host);
}

void CallDialog(const DialogTestLibrary& library, const DialogTestState& state) {
  library.dlgSetup(state.dialogMode, state.portIndex);
}

void CallAbout(const DialogTestLibrary& library, const AboutTexts& texts) {
  // QByteArray keeps a terminating zero after its bytes, also when empty.
  const QByteArray title = platform::toCp1251(texts.title);
  // Named variables, not temporaries: the pointers passed below must stay valid until the call
  // returns.
  const QByteArray name = platform::toCp1251(texts.name);
  const QByteArray remark1 = platform::toCp1251(texts.remark1);
  const QByteArray remark2 = platform::toCp1251(texts.remark2);
  library.about(title.constData(), name.constData(), remark1.constData(), remark2.constData());
}

}  // namespace dlgtest
