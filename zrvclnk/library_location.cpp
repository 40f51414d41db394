#include "zrvclnk/library_location.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace zrvclnk {

QString libraryDirectory() {
  Dl_info info{};
  // Any address inside this binary names it.
  if (::dladdr(reinterpret_cast<const void*>(&libraryDirectory), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  const QFileInfo file(QFile::decodeName(info.dli_fname));
  return file.absolutePath() + u'/';
}

}  // namespace zrvclnk
