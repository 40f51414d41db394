/*
 * Checks two small lookups: an environment value read with a limit on its length, and the split of
 * a program's path into folder and file name.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QtGlobal>

#include "platform/environment.h"
#include "platform/program_location.h"

namespace {

TEST(Environment, ValueMustFitTheRoom) {
  qputenv("CTL_TEST_VALUE", "abcd");
  // The room must exceed the length by one: four characters fit in 5 but not in 4.
  EXPECT_EQ(platform::readEnvironment("CTL_TEST_VALUE", 5).value_or(QString()), QStringLiteral("abcd"));
  EXPECT_FALSE(platform::readEnvironment("CTL_TEST_VALUE", 4).has_value());
  qputenv("CTL_TEST_VALUE", "");
  // A variable that is set but empty reads as no value, like one that is not set.
  EXPECT_FALSE(platform::readEnvironment("CTL_TEST_VALUE", 5).has_value());
  qunsetenv("CTL_TEST_VALUE");
  EXPECT_FALSE(platform::readEnvironment("CTL_TEST_VALUE", 5).has_value());
}

TEST(ProgramLocation, SplitsFolderAndFileName) {
  const auto location = platform::ProgramLocation::fromPath(QStringLiteral("/opt/ctl/ctlaccess"));
  EXPECT_EQ(location.dir, QStringLiteral("/opt/ctl/"));
  EXPECT_EQ(location.fileName, QStringLiteral("ctlaccess"));
  const auto root = platform::ProgramLocation::fromPath(QStringLiteral("/ctlaccess"));
  EXPECT_EQ(root.dir, QStringLiteral("/"));
}

TEST(ProgramLocation, CurrentProgramIsThisTestBinary) {
  const auto location = platform::currentProgram();
  // The base name drops ".exe" on Windows; renaming the test program breaks this line.
  EXPECT_EQ(QFileInfo(location.fileName).completeBaseName(), QStringLiteral("platform_tests"));
  EXPECT_TRUE(location.path.endsWith(location.fileName));
  EXPECT_TRUE(location.dir.endsWith(u'/'));
}

}  // namespace
