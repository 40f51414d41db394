// Files of a running program in a folder others may write to: what is
// refused at the file's name, what is taken over, and the folder of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/private_file.h"

namespace {

using platform::PrivateFile;
using platform::PrivateFolder;

// A file that cannot be opened reads as empty, so a match with non-empty bytes also proves that
// the file exists.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The name itself is examined, not what a link there leads to. The struct starts zeroed, so a
// missing name gives mode 0 and fails the mode checks.
struct stat statOf(const QString& path) {
  struct stat info {};
  ::lstat(QFile::encodeName(path).constData(), &info);
  return info;
}

// A folder everyone may write to, as /tmp is.
class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // QTemporaryDir makes its folder for the owner only, so the mode is widened here. chmod is not
    // cut by the umask, and the sticky bit in 01777 lets others add entries but not remove or
    // rename those of someone else.
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.path()).constData(), 01777), 0);
  }
  QString path(const QString& name) const { return folder_.filePath(name); }

  QTemporaryDir folder_;
};

TEST_F(SharedFolder, ANewFileIsTheOwnersOnlyAndTakesItsBytes) {
  PrivateFile file;
  ASSERT_TRUE(file.create(path(QStringLiteral("run.TMP"))));
  EXPECT_TRUE(file.append("abc", 3));
  // The mask drops the file type and keeps the permission bits together with setuid, setgid and
  // sticky, so 0600 means that none of those is set either.
  EXPECT_EQ(statOf(path(QStringLiteral("run.TMP"))).st_mode & 07777, 0600U);
  EXPECT_EQ(readFile(path(QStringLiteral("run.TMP"))), QByteArray("abc"));
}

TEST_F(SharedFolder, WhatIsAlreadyAtTheNameIsNeverWrittenThrough) {
  const QString name = path(QStringLiteral("run.TMP"));
  const QString victim = path(QStringLiteral("victim"));
  struct Planted {
    const char* what;
    std::function<void()> plant;
  };
  // Each round plants one kind of obstacle at the same name and clears it at the end, so the
  // rounds do not depend on each other. Writing through either link would change the victim's
  // bytes, which is what the check on them would show.
  for (const Planted& planted : {
           Planted{"a symbolic link", [&] { ASSERT_TRUE(QFile::link(victim, name)); }},
           Planted{"a hard link", [&] { ASSERT_EQ(::link(QFile::encodeName(victim), QFile::encodeName(name)), 0); }},
           Planted{"a folder", [&] { ASSERT_TRUE(QDir().mkdir(name)); }},
       }) {
    SCOPED_TRACE(planted.what);
    // The victim is written before planting because a hard link needs an existing file to point
    // at.
    writeFile(victim, "precious");
    planted.plant();
    PrivateFile file;
    EXPECT_FALSE(file.create(name));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readFile(victim), QByteArray("precious"));
    // One of these two calls does the work and the other fails without effect: rmdir takes the
    // folder, remove takes a link and leaves the victim.
    QDir().rmdir(name);
    QFile::remove(name);
  }
}

TEST_F(SharedFolder, AFileOfAnotherUserIsLeftAsItIs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  const QString name = path(QStringLiteral("run.TMP"));
  writeFile(name, "theirs");
  // The test runs as user 0 here, so any other owner id makes the file somebody else's.
  ASSERT_EQ(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
  PrivateFile file;
  EXPECT_FALSE(file.create(name));
  EXPECT_EQ(readFile(name), QByteArray("theirs"));
  EXPECT_EQ(statOf(name).st_uid, 65534U);
}

TEST_F(SharedFolder, AFileARunningCopyHoldsIsRefusedAndOneLeftBehindIsTakenOver) {
  const QString name = path(QStringLiteral("run.TMP"));
  {
    PrivateFile running;
    ASSERT_TRUE(running.create(name));
    running.append("held", 4);
    // Both copies live in one process, so the hold has to work between two opens of the same
    // process and not only between processes.
    PrivateFile second;
    EXPECT_FALSE(second.create(name));
    EXPECT_EQ(readFile(name), QByteArray("held")) << "the running copy's file is not emptied";
  }
  // The copy ended without removing its file: the next run takes the name anew.
  QFile leftOver(name);
  // This handle is opened before the name is taken over and stays with the old file. Had create
  // emptied that file in place, the handle would read nothing; "held" here and size 0 at the name
  // together prove two different files.
  ASSERT_TRUE(leftOver.open(QIODevice::ReadOnly));
  PrivateFile next;
  ASSERT_TRUE(next.create(name));
  EXPECT_EQ(statOf(name).st_size, 0);
  EXPECT_EQ(leftOver.readAll(), QByteArray("held")) << "a file made anew, not the old one emptied";
}

TEST_F(SharedFolder, AFolderOfOnesOwnIsOwnerOnlyUniqueAndGoesWhenEmpty) {
  QString first;
  QString kept;
  {
    PrivateFolder folder;
    ASSERT_TRUE(folder.make(folder_.path() + u'/', QStringLiteral("ctlaccess")));
    first = folder.path();
    EXPECT_TRUE(first.startsWith(folder_.path() + QStringLiteral("/ctlaccess-")));
    EXPECT_TRUE(first.endsWith(u'/'));
    // The length is the parent's path, 1 for the slash, 9 for "ctlaccess" and the tail. The tail
    // therefore counts the dash, the varying part and the closing slash.
    EXPECT_EQ(first.size(), folder_.path().size() + 1 + 9 + PrivateFolder::kNameTail);
    const struct stat info = statOf(first);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700U);
    EXPECT_EQ(info.st_uid, ::geteuid());
    // A second make on the same object succeeds without making another folder and keeps the first
    // path.
    ASSERT_TRUE(folder.make(folder_.path() + u'/', QStringLiteral("ctlaccess")));
    EXPECT_EQ(folder.path(), first) << "made once";

    PrivateFolder other;
    ASSERT_TRUE(other.make(folder_.path() + u'/', QStringLiteral("ctlaccess")));
    EXPECT_NE(other.path(), first);
    writeFile(other.path() + QStringLiteral("kept.TMP"), "kept");
    kept = other.path();
    // leave gives up the folder: the path is emptied at once, and the folder with its file
    // outlives the object.
    other.leave();
    EXPECT_TRUE(other.path().isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(first)) << "an empty folder goes at the end";
  EXPECT_EQ(readFile(kept + QStringLiteral("kept.TMP")), QByteArray("kept")) << "a folder left stays with its file";

  // A missing parent is not created and an empty parent is refused; after both failures the path
  // is still empty.
  PrivateFolder nowhere;
  EXPECT_FALSE(nowhere.make(folder_.path() + QStringLiteral("/missing/"), QStringLiteral("ctlaccess")));
  EXPECT_FALSE(nowhere.make(QString(), QStringLiteral("ctlaccess")));
  EXPECT_TRUE(nowhere.path().isEmpty());
}

}  // namespace
