#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/symbolic_link.h"

namespace {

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
  QStringList entries() const {
    return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir folder_;
};

TEST_F(OutputFileTest, StartsWithTheBytesAnEarlierWritingKept) {
  writeFile(path(QStringLiteral("j.dat.partial")), "0123456789");
  platform::OutputFile file(path(QStringLiteral("j.dat")), false);
  ASSERT_TRUE(file.open());
  ASSERT_TRUE(file.startWith(path(QStringLiteral("j.dat.partial")), 6)) << file.errorText().toStdString();
  ASSERT_TRUE(file.write("abc", 3));
  EXPECT_EQ(file.written(), 9u);
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat"))), QByteArray("012345abc"));
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat.partial"))), QByteArray("0123456789")) << "the source is only read";
}

TEST_F(OutputFileTest, RefusesToStartWithWhatIsNotThere) {
  writeFile(path(QStringLiteral("short")), "0123");
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("folder")));
  struct Case {
    const char* source;
    const char* problem;
  };
  for (const Case& c : {Case{"short", "holds 4 bytes, not 6"}, Case{"folder", "no regular file"},
                        Case{"missing", "cannot read"}}) {
    platform::OutputFile file(path(QStringLiteral("j.dat")), false);
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(file.startWith(path(QString::fromLatin1(c.source)), 6)) << c.source;
    EXPECT_TRUE(file.errorText().contains(QString::fromLatin1(c.problem))) << file.errorText().toStdString();
    file.discard();
  }
  EXPECT_EQ(entries(), (QStringList{QStringLiteral("folder"), QStringLiteral("short")}));
}

TEST_F(OutputFileTest, KeepsWhatWasWrittenUnderAnotherNameAndLeavesTheTarget) {
  writeFile(path(QStringLiteral("j.dat")), "old target");
  writeFile(path(QStringLiteral("j.dat.partial")), "old partial");
  platform::OutputFile file(path(QStringLiteral("j.dat")), true);
  ASSERT_TRUE(file.open());
  ASSERT_TRUE(file.write("new bytes", 9));
  ASSERT_TRUE(file.keepAs(path(QStringLiteral("j.dat.partial"))));
  file.discard();
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat"))), QByteArray("old target"));
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat.partial"))), QByteArray("new bytes"));
  EXPECT_EQ(entries(), (QStringList{QStringLiteral("j.dat"), QStringLiteral("j.dat.partial")})) << "no temporary left";
}

TEST_F(OutputFileTest, AKeptSymbolicLinkIsReplacedNotFollowed) {
  if (!testsupport::canMakeSymbolicLinks(folder_.path())) GTEST_SKIP() << "this user can make no symbolic links here";
  writeFile(path(QStringLiteral("elsewhere")), "not to be touched");
  ASSERT_TRUE(testsupport::makeSymbolicLink(path(QStringLiteral("elsewhere")), path(QStringLiteral("j.dat.partial"))));
  platform::OutputFile file(path(QStringLiteral("j.dat")), false);
  ASSERT_TRUE(file.open());
  ASSERT_TRUE(file.write("kept", 4));
  ASSERT_TRUE(file.keepAs(path(QStringLiteral("j.dat.partial"))));
  EXPECT_EQ(readFile(path(QStringLiteral("elsewhere"))), QByteArray("not to be touched"));
  EXPECT_FALSE(QFileInfo(path(QStringLiteral("j.dat.partial"))).isSymLink());
  EXPECT_EQ(readFile(path(QStringLiteral("j.dat.partial"))), QByteArray("kept"));
}

}  // namespace
