/*
 * Exercises AppendFile on real files in a temporary folder: what the two ways to create do with a
 * file that exists, how a line cut short is ended, and which targets are refused. Where the bytes
 * matter, they are read back through a separate QFile, so the tests judge what reached the disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/append_file.h"
#include "tests/support/symbolic_link.h"

namespace {

using platform::AppendFile;

// The marker keeps a file that cannot be opened from comparing equal to an empty one.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Returns void because ASSERT_TRUE needs it; a failure there leaves this helper, not the test that
// called it.
void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(AppendFile, ANewFileIsCreatedExclusively) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("trace.txt"));
  AppendFile file;
  const auto opened = file.open(path, AppendFile::Creation::New);
  ASSERT_TRUE(opened) << opened.failure().text.toStdString();
  ASSERT_TRUE(file.write("one\n"));
  file.close();
  EXPECT_EQ(contents(path), "one\n");
  AppendFile second;
  EXPECT_FALSE(second.open(path, AppendFile::Creation::New));
  EXPECT_EQ(contents(path), "one\n") << "an existing file is left as it was";
}

TEST(AppendFile, AppendsAndMendsALineCutShort) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("clock.jsonl"));
  put(path, "{\"a\":1}\n{\"b\":");
  AppendFile file;
  const auto opened = file.open(path, AppendFile::Creation::OrAppend);
  ASSERT_TRUE(opened) << opened.failure().text.toStdString();
  ASSERT_TRUE(file.write("{\"c\":3}\n"));
  file.close();
  // The broken record stays and gets a line break of its own, so the new record starts on a fresh
  // line.
  EXPECT_EQ(contents(path), "{\"a\":1}\n{\"b\":\n{\"c\":3}\n");
}

TEST(AppendFile, NeverFollowsALink) {
  QTemporaryDir dir;
  if (!testsupport::canMakeSymbolicLinks(dir.path())) GTEST_SKIP() << "this user can make no symbolic links here";
  const QString victim = dir.filePath(QStringLiteral("victim"));
  put(victim, "keep");
  const QString link = dir.filePath(QStringLiteral("link"));
  ASSERT_TRUE(testsupport::makeSymbolicLink(victim, link));
  // For New the name is already taken, but for OrAppend the file behind the link could well be
  // appended to, so there the link itself must be the reason to refuse.
  for (const auto creation : {AppendFile::Creation::New, AppendFile::Creation::OrAppend}) {
    AppendFile file;
    const auto opened = file.open(link, creation);
    ASSERT_FALSE(opened);
    EXPECT_FALSE(opened.failure().text.isEmpty());
  }
  EXPECT_EQ(contents(victim), "keep");
}

TEST(AppendFile, NeverWritesAFolderNorADevice) {
  QTemporaryDir dir;
  AppendFile folder;
  EXPECT_FALSE(folder.open(dir.path(), AppendFile::Creation::OrAppend));
#ifdef _WIN32
  const QString nullDevice = QStringLiteral("NUL");
#else
  const QString nullDevice = QStringLiteral("/dev/null");
#endif
  AppendFile device;
  EXPECT_FALSE(device.open(nullDevice, AppendFile::Creation::OrAppend)) << "a device is no log";
}

}  // namespace
