#include "zrvclnk/library_location.h"

#include "platform/dynamic_library.h"

namespace zrvclnk {

// Any address inside this binary names it.
QString libraryDirectory() { return platform::moduleFolder(reinterpret_cast<const void*>(&libraryDirectory)); }

}  // namespace zrvclnk
