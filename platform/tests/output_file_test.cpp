/*
 * Checks that OutputFile and WriteWholeFile put a file in place whole or not at all. Writing goes
 * open, write, commit, and the target's name changes hands at the commit; an object that goes
 * without one leaves the old target alone. The tests cover what may stand at the target beforehand
 * (nothing, a file, a link, a pipe) and ways to stop halfway, and most of them also list the
 * folder to show that no helper file stays behind.
 */
#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Replacing;

// A file that cannot be opened reads as empty here, so a check against known bytes is what shows
// that it exists.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class OutputFileTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return folder_.filePath(name); }
  // Hidden files are listed too, or a leftover whose name starts with a dot would go unseen.
  QStringList entries() const {
    return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir folder_;
};

TEST_F(OutputFileTest, ANewTargetIsWrittenWholeWithTheUsersMode) {
  // The mask belongs to the whole process, so it is put back before the first ASSERT can leave the
  // test.
  const mode_t mask = ::umask(027);
  const auto written = platform::WriteWholeFile(path(QStringLiteral("j.dat")), "journal", Replacing::Refused);
  ::umask(mask);
  ASSERT_TRUE(written) << written.failure().text.toStdString();
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat"))), QByteArray("journal"));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("j.dat"))).constData(), &info), 0);
  // 0666 without the bits of 027 is 0640: the mode an ordinary new file would get, not a tighter
  // one from a temporary file.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), QStringList{QStringLiteral("j.dat")});
}

TEST_F(OutputFileTest, AnExistingTargetIsReplacedOnlyWhenAllowed) {
  writeFile(path(QStringLiteral("j.dat")), "old");
  const auto refused = platform::WriteWholeFile(path(QStringLiteral("j.dat")), "new", Replacing::Refused);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.failure().text.endsWith(QStringLiteral(" exists"))) << refused.failure().text.toStdString();
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat"))), QByteArray("old"));
  ASSERT_TRUE(platform::WriteWholeFile(path(QStringLiteral("j.dat")), "new", Replacing::Allowed));
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat"))), QByteArray("new"));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("j.dat")});
}

TEST_F(OutputFileTest, ATargetThatAppearsMeanwhileIsKept) {
  // Nothing stands at the target when the file is opened, so open() succeeds; the refusal has to
  // come from commit(), once the other file has appeared.
  platform::OutputFile file(path(QStringLiteral("j.dat")), Replacing::Refused);
  ASSERT_TRUE(file.open());
  ASSERT_TRUE(file.write("mine"));
  writeFile(path(QStringLiteral("j.dat")), "someone else's");
  const auto committed = file.commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat"))), QByteArray("someone else's"));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("j.dat")});
}

TEST_F(OutputFileTest, ASymbolicLinkAtTheTargetIsReplacedNotFollowed) {
  writeFile(path(QStringLiteral("elsewhere")), "not to be touched");
  ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("j.dat"))));
  ASSERT_TRUE(platform::WriteWholeFile(path(QStringLiteral("j.dat")), "written", Replacing::Allowed));
  EXPECT_EQ(readFile(path(QStringLiteral("elsewhere"))), QByteArray("not to be touched"));
  // The link's own name now holds a regular file, which is why the file it pointed to kept its
  // text.
  EXPECT_FALSE(QFileInfo(path(QStringLiteral("j.dat"))).isSymLink());
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat"))), QByteArray("written"));
}

TEST_F(OutputFileTest, ANamedPipeAtTheTargetStaysOneWhateverIsAllowed) {
  const QString pipe = path(QStringLiteral("j.dat"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const Replacing replacing : {Replacing::Refused, Replacing::Allowed}) {
    const auto written = platform::WriteWholeFile(pipe, "written", replacing);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().fault, platform::FileFault::NotRegular);
  }
  struct stat info {};
  // lstat() looks at the entry itself without opening it; opening a pipe that nobody writes to
  // could block the test.
  ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // QDir lists a pipe just when System is asked for, so entries() would not show it.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("j.dat")})
      << "nothing left beside it";
}

TEST_F(OutputFileTest, NothingIsLeftWhenTheFileIsGivenUp) {
  writeFile(path(QStringLiteral("j.dat")), "old");
  {
    // The block ends the object's life without a commit, which is how a write is given up.
    platform::OutputFile file(path(QStringLiteral("j.dat")), Replacing::Allowed);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("half of it"));
  }
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat"))), QByteArray("old"));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("j.dat")});
}

// A program killed while it writes can run no code of ours: the new file has
// no name to leave behind.
TEST_F(OutputFileTest, AProgramKilledWhileItWritesLeavesNothing) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    platform::OutputFile file(path(QStringLiteral("j.dat")), Replacing::Allowed);
    // SIGKILL cannot be caught, so no destructor or exit handler runs. If opening or writing
    // fails, the child leaves through _exit(), which also keeps it from removing the temporary
    // folder it shares with the parent.
    if (file.open() && file.write(QByteArray(100000, 'x'))) ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An exit with code 1 would mean that the child failed before the kill, and an empty folder
  // would then prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer got as far as the kill";
  EXPECT_TRUE(entries().isEmpty()) << entries().join(u' ').toStdString();
}

TEST_F(OutputFileTest, AFolderThatCannotTakeTheFileIsNamed) {
  const auto written = platform::WriteWholeFile(path(QStringLiteral("no/such/j.dat")), "x", Replacing::Allowed);
  ASSERT_FALSE(written);
  // The message must name the folder that is missing.
  EXPECT_TRUE(written.failure().text.contains(path(QStringLiteral("no/such")))) << written.failure().text.toStdString();
}

}  // namespace
