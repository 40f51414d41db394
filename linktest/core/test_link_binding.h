#pragma once
// linktest's own binding of the link library: the six functions it calls, in
// the order of its table. The other slots of LinkFunctions stay empty.
#include <array>
#include <cstdint>

#include "link/binding.h"

namespace linktest {

std::array<linklib::FunctionTableEntry, 7> makeTestLinkFunctionTable(linklib::LinkFunctions& functions);

// LoadAndBindLibrary with the link library's file, the six-entry table and the
// error box; 0 when bound.
int32_t BindTestLinkLibrary(linklib::BoundLinkLibrary& library, const linklib::BindingHost& host);

}  // namespace linktest
