// The settings file as a user meets it: written when the program ends, read
// when it starts again, wherever the program's folder lets it live.
#include <QFile>

#include "tests/e2e/ctlaccess_fixture.h"
#include "tests/support/unwritable.h"

namespace {

using e2e::CtlaccessTest;

// Points XDG_CONFIG_HOME at a temporary folder for the length of each test, so that the settings
// of whoever runs the tests are neither read nor changed.
class SettingsEndToEnd : public CtlaccessTest {
 protected:
  SettingsEndToEnd() {
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
  }
  ~SettingsEndToEnd() override {
    // qgetenv() gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing, so both cases are restored as they were.
    if (savedConfig_.isNull()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", savedConfig_);
    }
  }
  QString configured() const { return config_.filePath(QStringLiteral("ctlaccess/ctlaccess.ini")); }

  QTemporaryDir config_;
  QByteArray savedConfig_;
};

TEST_F(SettingsEndToEnd, APortPastCom4ComesBackAfterARestart) {
  writeFile(settingsPath(), "[ZR_UserLink]\r\nComPort=COM7\r\n");
  EXPECT_EQ(window().StTComName->text().left(4), QStringLiteral("COM7"));
  closeWindow();
  EXPECT_TRUE(readFile(settingsPath()).contains("ComPort=COM7"));
  // window() after closeWindow() starts afresh, so this value comes from the file. Port counts
  // from zero: COM7 is 6.
  EXPECT_EQ(window().state().link.Port, 6);
}

TEST_F(SettingsEndToEnd, AReadOnlySettingsFileBesideTheProgramIsStillRead) {
  writeFile(settingsPath(), "[ZR_UserLink]\r\nIdNet=77\r\n");
  testsupport::Unwritable lockedFile(settingsPath());
  // The folder is locked as well, since a writable folder would let the file be replaced despite
  // its own permissions.
  testsupport::Unwritable lockedFolder(programFolder());
  if (!lockedFile.works() || !lockedFolder.works()) GTEST_SKIP() << "this file system cannot make a file unwritable";
  EXPECT_EQ(window().EdIDNet->text(), QStringLiteral("77"));
}

TEST_F(SettingsEndToEnd, AProgramFolderThatCannotBeWrittenKeepsTheSettingsInTheConfigFolder) {
  writeFile(settingsPath(), "[ZR_UserLink]\r\nIdNet=77\r\n");
  testsupport::Unwritable locked(programFolder());
  if (!locked.works()) GTEST_SKIP() << "this file system cannot make a folder unwritable";
  auto& w = window();
  EXPECT_EQ(w.EdIDNet->text(), QStringLiteral("77")) << "the file beside the program until the config folder has one";
  w.EdIDNet->setText(QStringLiteral("12"));
  // Closing writes the settings, so the files can be compared only after this.
  closeWindow();
  EXPECT_TRUE(readFile(configured()).contains("IdNet=12"));
  EXPECT_TRUE(readFile(settingsPath()).contains("IdNet=77")) << "the file beside the program is left as it was";
  EXPECT_EQ(window().EdIDNet->text(), QStringLiteral("12")) << "read back from the config folder";
}

}  // namespace
