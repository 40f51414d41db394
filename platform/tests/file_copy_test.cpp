/*
 * Checks that a file copied or moved over another replaces it whole, and that a copy that fails
 * leaves the old target as it was. The fixture writes small inputs into a temporary folder and
 * reads the results back; the full-disk cases reuse it with the file size as their parameter.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/file_copy.h"
#include "tests/support/full_disk.h"

namespace {

class FileCopyTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  QTemporaryDir folder_;
};

TEST_F(FileCopyTest, CopyReplacesTheTargetAndKeepsTheSource) {
  const QString source = write(QStringLiteral("a"), QByteArray(200000, 'x'));
  const QString target = write(QStringLiteral("b"), "old");
  ASSERT_TRUE(platform::copyFileReplacing(source, target));
  EXPECT_EQ(read(target), QByteArray(200000, 'x'));
  EXPECT_TRUE(QFile::exists(source));
}

// The parameter is the size of the source in bytes.
class FullDiskCopy : public FileCopyTest, public ::testing::WithParamInterface<int> {};

// Small files fail only when the buffered bytes are flushed, large ones at once.
INSTANTIATE_TEST_SUITE_P(Sizes, FullDiskCopy, ::testing::Values(3000, 100000));

TEST_P(FullDiskCopy, LeavesTheOldTargetWholeAndNoLeftovers) {
  const QString source = write(QStringLiteral("a"), QByteArray(GetParam(), 'x'));
  const QString target = write(QStringLiteral("b"), "old journal");
  bool copied = false;
  {
    // Half the source's size, 1500 or 50000 bytes, so the copy cannot finish. The limit is set
    // after the input files are written and goes with this block, before the checks read them.
    testsupport::FullDisk full(static_cast<rlim_t>(GetParam() / 2));
    copied = platform::copyFileReplacing(source, target).ok();
  }

  EXPECT_FALSE(copied);
  EXPECT_EQ(read(target), QByteArray("old journal"));
  // The two are the source and the target; a partial copy left under another name would make
  // three.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(FileCopyTest, MissingSourceOrFolderFails) {
  const QString source = write(QStringLiteral("a"), "x");
  // First a source that does not exist with a good folder, then a good source with a folder that
  // does not exist.
  EXPECT_FALSE(platform::copyFileReplacing(folder_.filePath(QStringLiteral("none")), folder_.filePath(QStringLiteral("c"))));
  EXPECT_FALSE(platform::copyFileReplacing(source, folder_.filePath(QStringLiteral("no/such/folder/c"))));
}

TEST_F(FileCopyTest, MoveRenamesOverTheTarget) {
  const QString source = write(QStringLiteral("a"), "new");
  const QString target = write(QStringLiteral("b"), "old");
  ASSERT_TRUE(platform::moveFileReplacing(source, target));
  EXPECT_EQ(read(target), QByteArray("new"));
  EXPECT_FALSE(QFile::exists(source));
}

}  // namespace
