#pragma once
// Whether a folder is the user's own to write files into. In a shared folder
// (mode 1777, as the temporary folder is) another user may have made the
// folder first, or put a link at its name, to have the program write where
// that user chooses.
#include <QString>

namespace platform {

enum class FolderOwnership {
  Missing,       // nothing stands at the name
  Own,           // a folder of this user's that no one else may write
  SymbolicLink,  // a link, whatever it leads to
  NotFolder,     // a file, device or anything else but a folder
  Foreign,       // a folder of another user, or one that others may write
};

// What stands at `path`; a link there is not followed.
FolderOwnership folderOwnership(const QString& path);

}  // namespace platform
