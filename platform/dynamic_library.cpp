#include "platform/dynamic_library.h"

#include <QFile>
#include <dlfcn.h>

namespace platform {

void* loadLibrary(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  return ::dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void* findSymbol(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return ::dlsym(library, name);
}

}  // namespace platform
