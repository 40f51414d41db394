// The recent files: most recent first, each once, ten at most, kept between runs.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ctljournal/core/recent_files.h"
#include "platform/cp1251_qt.h"

namespace ctljournal {
namespace {

// Adding 0 to 11 leaves 11 down to 2, since the two oldest fall off the end. Adding 5 again moves
// it to the front instead of listing it twice: 5, 11, 10, 9 and so on down to 2.
TEST(RecentFiles, KeepTenMostRecentFirstEachOnceAcrossRuns) {
  QTemporaryDir folder;
  const QString ini = folder.filePath(QStringLiteral("ctljournal.ini"));
  {
    // The inner scope destroys the first object before the second reads the ini, as at the end of
    // one run and the start of the next.
    RecentFiles recent(ini, ini);
    EXPECT_TRUE(recent.files().isEmpty());
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(recent.add(QStringLiteral("/j/%1.dat").arg(i)));
    EXPECT_TRUE(recent.add(QStringLiteral("/j/5.dat")));
  }
  RecentFiles again(ini, ini);
  ASSERT_EQ(again.files().size(), kRecentFilesKept);
  EXPECT_EQ(again.files().front(), QStringLiteral("/j/5.dat"));
  EXPECT_EQ(again.files()[1], QStringLiteral("/j/11.dat"));
  EXPECT_EQ(again.files().count(QStringLiteral("/j/5.dat")), 1);
  EXPECT_FALSE(again.files().contains(QStringLiteral("/j/1.dat")));
  EXPECT_TRUE(again.remove(QStringLiteral("/j/5.dat")));
  // A fresh object reads the ini again, which proves that remove() reached the disk and not only
  // the list in memory.
  EXPECT_EQ(RecentFiles(ini, ini).files().front(), QStringLiteral("/j/11.dat"));
}

TEST(RecentFiles, ANameWithALineBreakCannotWriteFurtherKeys) {
  QTemporaryDir folder;
  const QString ini = folder.filePath(QStringLiteral("ctljournal.ini"));
  RecentFiles recent(ini, ini);
  // The text after the line break has the form of an entry of its own. Written raw, it would be
  // read back as a second file, so the size below must stay 1.
  recent.add(QStringLiteral("/j/a.dat\nFile1=/etc/passwd"));
  EXPECT_EQ(RecentFiles(ini, ini).files().size(), 1);
}

// Any name a file system holds comes back as it was; a list written in
// Windows-1251 before is still read.
TEST(RecentFiles, KeepNamesInUtf8AndReadAnOlderWindows1251List) {
  QTemporaryDir folder;
  const QString ini = folder.filePath(QStringLiteral("ctljournal.ini"));
  // Windows-1251 has no ζ and no 日本, so this name comes back whole only if the list is kept in a
  // wider encoding.
  const QString foreign = QStringLiteral("/j/ζ-日本 Котельная.dat");
  {
    RecentFiles recent(ini, ini);
    EXPECT_TRUE(recent.add(foreign));
  }
  EXPECT_EQ(RecentFiles(ini, ini).files(), QStringList{foreign});
  QFile written(ini);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // Looks at the bytes on disk, because a round trip alone would also pass with some other
  // encoding or with escapes.
  EXPECT_TRUE(written.readAll().contains(foreign.toUtf8()));

  const QString older = folder.filePath(QStringLiteral("older.ini"));
  QFile out(older);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("[Recent]\r\nFile0=/j/");
  // Only the Cyrillic name and № need converting; the rest of the ini is ASCII, which has the same
  // bytes in both encodings.
  out.write(platform::toCp1251(QStringLiteral("Котельная №3.dat")));
  out.write("\r\nFile1=/j/plain.dat\r\n");
  // Closing flushes the buffered bytes, which the reader on the next line needs to find in the
  // file.
  out.close();
  RecentFiles fromOlder(older, older);
  EXPECT_EQ(fromOlder.files(), (QStringList{QStringLiteral("/j/Котельная №3.dat"), QStringLiteral("/j/plain.dat")}));
  EXPECT_TRUE(fromOlder.add(foreign));
  EXPECT_EQ(RecentFiles(older, older).files(),
            (QStringList{foreign, QStringLiteral("/j/Котельная №3.dat"), QStringLiteral("/j/plain.dat")}))
      << "rewritten in UTF-8 with nothing lost";
}

}  // namespace
}  // namespace ctljournal
