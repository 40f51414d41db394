/*
 * Pairs each exported name with the place of its member in the caller's LinkFunctions, so
 * resolving fills that struct directly; it must not move while the table is in use, and the null
 * pair ends the walk.
 */
#include "link/link_functions.h"

namespace linklib {

std::array<FunctionTableEntry, 13> makeLinkFunctionTable(LinkFunctions& f) {
  return {{
      {ZRV_NAME_INIT, slot(f.init)},
      {ZRV_NAME_DLG_SETUP, slot(f.dlgSetup)},
      {ZRV_NAME_OPEN, slot(f.open)},
      {ZRV_NAME_CLOSE, slot(f.close)},
      {ZRV_NAME_IS_OPEN, slot(f.isOpen)},
      {ZRV_NAME_ERR2STR, slot(f.err2str)},
      {ZRV_NAME_CHK_ERR_TYPE, slot(f.chkErrType)},
      {ZRV_NAME_REQUEST, slot(f.request)},
      {ZRV_NAME_SET_PHONE, slot(f.setPhone)},
      {ZRV_NAME_PARAM_BAUD, slot(f.paramBaud)},
      {ZRV_NAME_SET_EVENT, slot(f.setEvent)},
      {ZRV_NAME_ABOUT, slot(f.about)},
      {nullptr, nullptr},
  }};
}

}  // namespace linklib
