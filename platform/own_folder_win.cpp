/*
 * Classifies what stands at a path by its attributes first and then, for a real folder, by its
 * owner.
 */
#include "platform/own_folder.h"

#include "platform/native_file_win.h"

namespace platform {

FolderOwnership folderOwnership(const QString& path) {
  const DWORD attributes = ::GetFileAttributesW(windows::nativePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FolderOwnership::Missing;
  // Tested before the folder attribute, because a junction or a link to a folder carries both.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FolderOwnership::SymbolicLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderOwnership::NotFolder;
  // Who else may write it is its access list's business; the owner is checked.
  const HANDLE handle = windows::openNotFollowing(path, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                  OPEN_EXISTING, nullptr, FILE_FLAG_BACKUP_SEMANTICS);
  // A folder that cannot be opened, or became a link since the attributes were read, is not taken
  // as the user's own.
  if (handle == INVALID_HANDLE_VALUE) return FolderOwnership::Foreign;
  const bool own = windows::ownedByCurrentUser(handle);
  ::CloseHandle(handle);
  return own ? FolderOwnership::Own : FolderOwnership::Foreign;
}

}  // namespace platform
