// The recent files: most recent first, each once, ten at most, kept between runs.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ctljournal/core/recent_files.h"

namespace ctljournal {
namespace {

TEST(RecentFiles, KeepTenMostRecentFirstEachOnceAcrossRuns) {
  QTemporaryDir folder;
  const QString ini = folder.filePath(QStringLiteral("ctljournal.ini"));
  {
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
  EXPECT_EQ(RecentFiles(ini, ini).files().front(), QStringLiteral("/j/11.dat"));
}

TEST(RecentFiles, ANameWithALineBreakCannotWriteFurtherKeys) {
  QTemporaryDir folder;
  const QString ini = folder.filePath(QStringLiteral("ctljournal.ini"));
  RecentFiles recent(ini, ini);
  recent.add(QStringLiteral("/j/a.dat\nFile1=/etc/passwd"));
  EXPECT_EQ(RecentFiles(ini, ini).files().size(), 1);
}

}  // namespace
}  // namespace ctljournal
