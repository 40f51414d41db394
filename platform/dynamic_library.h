#pragma once
// Loading a shared library at run time. A library loaded here is never
// unloaded: it may own windows that outlive any caller.
#include <QString>

namespace platform {

// Handle of the loaded library, or nullptr when the file does not load. A path
// without '/' leaves the search to the system's default library search.
void* loadLibrary(const QString& path);
void* findSymbol(void* library, const char* name);
// The folder, ending in '/', of the loaded binary that holds `address` (a
// function or object of it); empty when the system cannot tell.
QString moduleFolder(const void* address);

}  // namespace platform
