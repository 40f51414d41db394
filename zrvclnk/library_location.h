#pragma once
#include <QString>

namespace zrvclnk {

// The folder of the binary that holds this code (the link library when
// loaded as one), ending in '/'. Empty when the system cannot tell.
QString libraryDirectory();

}  // namespace zrvclnk
