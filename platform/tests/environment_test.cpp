#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "platform/program_location.h"

namespace {

TEST(Environment, ValueMustFitTheRoom) {
  ::setenv("CTL_TEST_VALUE", "abcd", 1);
  EXPECT_EQ(platform::readEnvironment("CTL_TEST_VALUE", 5).value_or(QString()), QStringLiteral("abcd"));
  EXPECT_FALSE(platform::readEnvironment("CTL_TEST_VALUE", 4).has_value());
  ::setenv("CTL_TEST_VALUE", "", 1);
  EXPECT_FALSE(platform::readEnvironment("CTL_TEST_VALUE", 5).has_value());
  ::unsetenv("CTL_TEST_VALUE");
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
  EXPECT_EQ(location.fileName, QStringLiteral("platform_tests"));
  EXPECT_TRUE(location.dir.endsWith(u'/'));
}

}  // namespace
