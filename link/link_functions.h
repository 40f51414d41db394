#pragma once
// The link library's functions as a program holds them once bound, and the
// binding table of each program: the names to look up and where each address
// goes.
#include <array>

#include "link/zrvclnk_api.h"

namespace linklib {

// One entry of a binding table. A table ends at the first entry whose name or
// place is empty.
struct FunctionTableEntry {
  const char* name;
  void** place;
};

struct LinkFunctions {
  ZrvInitFunction init = nullptr;
  ZrvDlgSetupFunction dlgSetup = nullptr;
  ZrvOpenFunction open = nullptr;
  ZrvCloseFunction close = nullptr;
  ZrvIsOpenFunction isOpen = nullptr;
  ZrvErr2strFunction err2str = nullptr;
  ZrvChkErrTypeFunction chkErrType = nullptr;
  ZrvRequestFunction request = nullptr;
  ZrvSetPhoneFunction setPhone = nullptr;
  ZrvParamBaudFunction paramBaud = nullptr;
  ZrvSetEventFunction setEvent = nullptr;
  ZrvAboutFunction about = nullptr;
};

// A place for a function address, as the binding table holds it. dlsym hands
// out object pointers; POSIX lets them be stored into function pointers.
template <typename Function>
void** slot(Function& function) {
  return reinterpret_cast<void**>(&function);
}

// The twelve functions of ctlaccess, in the order of its binding table, then
// the end mark.
std::array<FunctionTableEntry, 13> makeLinkFunctionTable(LinkFunctions& functions);

}  // namespace linklib
