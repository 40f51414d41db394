#pragma once
// Symbolic links planted by tests, on both systems. Windows lets only some
// users make them, and Wine makes none (its CreateSymbolicLinkW reports
// success and leaves nothing): a test that needs one skips where
// canMakeSymbolicLinks() is false.
#include <QFile>
#include <QString>
#ifdef _WIN32
#include <QDir>
#include <windows.h>
#endif

namespace testsupport {

// Makes `link` a symbolic link to the file `target`, which need not exist.
inline bool makeSymbolicLink(const QString& target, const QString& link) {
#ifdef _WIN32
  const std::wstring from = QDir::toNativeSeparators(link).toStdWString();
  const std::wstring to = QDir::toNativeSeparators(target).toStdWString();
  if (!::CreateSymbolicLinkW(from.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) return false;
  const DWORD attributes = ::GetFileAttributesW(from.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  return QFile::link(target, link);
#endif
}

// Whether this user can make a symbolic link in `folder` (tried there, then
// taken away again).
inline bool canMakeSymbolicLinks(const QString& folder) {
#ifdef _WIN32
  const QString probe = folder + QStringLiteral("/symbolic-link-probe");
  const bool made = makeSymbolicLink(folder + QStringLiteral("/absent"), probe);
  ::DeleteFileW(QDir::toNativeSeparators(probe).toStdWString().c_str());
  return made;
#else
  static_cast<void>(folder);
  return true;
#endif
}

}  // namespace testsupport
