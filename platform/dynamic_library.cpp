/*
 * Wraps the dynamic loader: opens a library, looks up a symbol, finds a loaded binary's folder.
 */
#include "platform/dynamic_library.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace platform {

void* loadLibrary(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  // RTLD_NOW makes an unresolved function fail the load here, not at its first call; RTLD_NODELETE
  // keeps the library mapped even after a dlclose().
  return ::dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void* findSymbol(void* library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  return ::dlsym(library, name);
}

QString moduleFolder(const void* address) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + u'/';
}

}  // namespace platform
