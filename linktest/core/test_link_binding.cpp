/*
 * Pairs the six library function names with the caller's slots in LinkFunctions and has the loader
 * fill them; the table travels as a bare pointer without a length, so the closing null pair has to
 * stay last.
 */
#include "linktest/core/test_link_binding.h"

namespace linktest {

std::array<linklib::FunctionTableEntry, 7> makeTestLinkFunctionTable(linklib::LinkFunctions& f) {
  using linklib::slot;
  return {{
      {ZRV_NAME_DLG_SETUP, slot(f.dlgSetup)},
      {ZRV_NAME_OPEN, slot(f.open)},
      {ZRV_NAME_CLOSE, slot(f.close)},
      {ZRV_NAME_IS_OPEN, slot(f.isOpen)},
      {ZRV_NAME_ERR2STR, slot(f.err2str)},
      {ZRV_NAME_REQUEST, slot(f.request)},
      {nullptr, nullptr},
  }};
}

int32_t BindTestLinkLibrary(linklib::BoundLinkLibrary& library, const linklib::BindingHost& host) {
  auto table = makeTestLinkFunctionTable(library.functions);
  return linklib::LoadAndBindLibrary(linklib::kLinkLibraryFileName, &library.handle, table.data(), true, host);
}

}  // namespace linktest
