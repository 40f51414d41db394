#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/own_folder.h"

namespace platform {

FolderOwnership folderOwnership(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return FolderOwnership::Missing;
  if (S_ISLNK(info.st_mode)) return FolderOwnership::SymbolicLink;
  if (!S_ISDIR(info.st_mode)) return FolderOwnership::NotFolder;
  // A folder its group may write is the user's own only when the group is
  // the user's own too, as each user's private group is.
  const bool othersWrite = (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid());
  if (info.st_uid != ::geteuid() || othersWrite) return FolderOwnership::Foreign;
  return FolderOwnership::Own;
}

}  // namespace platform
