/*
 * Checks how the link settings and file history are read from an INI file, how they are written
 * back, and which file is chosen for each. Most tests write raw keys or call SaveSettings, then
 * load the result into fresh objects and compare. Bad or absent values have to fall back to
 * defaults, and a saved value has to come back unchanged. The last two tests cover the choice of
 * paths: beside the program, or in the user's configuration folder when the program's folder
 * cannot be written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ctlaccess/core/settings_file.h"
#include "platform/cp1251_qt.h"
#include "platform/ini_file.h"
#include "tests/support/unwritable.h"

namespace {

using namespace ctlaccess;

// Collects what one load fills in. Each load starts from a new object, so a value seen in it is
// either a default or came from the file, never a remnant of an earlier load.
struct Loaded {
  ProgramNames names;
  LinkContext context;
  LinkSettings link;
  QStringList history;
};

class SettingsFileTest : public ::testing::Test {
 protected:
  QString path() const { return folder_.filePath(QStringLiteral("ctlaccess.ini")); }
  // Opening for writing empties the file first, so nothing from an earlier case in a loop
  // survives. The file is closed on return, which puts the bytes on disk before they are loaded.
  void write(const QByteArray& contents) {
    QFile file(path());
    file.open(QIODevice::WriteOnly);
    file.write(contents);
  }
  QByteArray read() const {
    QFile file(path());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  Loaded load() {
    Loaded loaded;
    // The program is placed in the temporary folder too, so its name and directory are known to
    // the tests.
    LoadSettings(path(), platform::ProgramLocation::fromPath(folder_.filePath(QStringLiteral("ctlaccess"))),
                 SettingsTarget{loaded.names, loaded.context, loaded.link, loaded.history});
    return loaded;
  }
  // Holds only the keys given; all others are absent and take their defaults.
  Loaded loadSection(const QByteArray& keys) {
    write("[ZR_UserLink]\r\n" + keys);
    return load();
  }

  QTemporaryDir folder_;
};

TEST_F(SettingsFileTest, NoFileGivesTheDefaultsAndSavingWritesAllFourteenKeys) {
  const Loaded loaded = load();
  EXPECT_EQ(loaded.context.Port, 1);
  EXPECT_EQ(loaded.context.NetNumber, 33);
  EXPECT_EQ(loaded.link.PortionSizeItem, 7);
  EXPECT_EQ(loaded.link.PortionSize, 1024);
  EXPECT_TRUE(loaded.link.PhoneNumber.isEmpty());
  EXPECT_TRUE(loaded.history.isEmpty());
  EXPECT_EQ(loaded.names.ProgramFileName, QStringLiteral("ctlaccess"));
  EXPECT_TRUE(loaded.names.ProgramDir.endsWith(u'/'));

  ASSERT_TRUE(SaveSettings(path(), loaded.link, loaded.context.NetNumber, loaded.history));
  // Compared byte for byte, which fixes the key order, the CRLF line ends and the quotes around
  // the telephone number. Port 1 is written as COM2, and unused history keys are written empty.
  QByteArray expected = "[ZR_UserLink]\r\nComPort=COM2\r\nIdNet=33\r\nIGetSize=7\r\nPhone=\"\"\r\n";
  for (int k = 0; k < 10; ++k) expected += "File" + QByteArray::number(k) + "=\r\n";
  EXPECT_EQ(read(), expected);
}

TEST_F(SettingsFileTest, ComPortTakesEveryPortTheLinkLibraryOffers) {
  // COM1 to COM16 give 0 to 15. Anything else gives the default 1: a number out of range, a
  // leading zero, a sign, a space or small letters. COM2 is not listed because its value equals
  // the default and would prove nothing.
  const std::pair<const char*, int> cases[] = {{"COM3", 2},  {"COM1", 0},  {"COM4", 3},  {"COM7", 6},   {"COM10", 9},
                                               {"COM16", 15}, {"COM17", 1}, {"COM0", 1},  {"COM07", 1},  {"COM-3", 1},
                                               {"COM+3", 1},  {"COM 3", 1}, {"com3", 1},  {"", 1},       {"COMX", 1}};
  for (const auto& [value, port] : cases) {
    EXPECT_EQ(loadSection(QByteArray("ComPort=") + value).context.Port, port) << value;
  }
}

TEST_F(SettingsFileTest, NetworkNumberAndPortionSize) {
  // Leading digits count and the rest is ignored, so 12x gives 12. The values 0 and 300 are out of
  // range and give 33, as does an empty one.
  const std::pair<const char*, int> netCases[] = {{"0", 33}, {"300", 33}, {"12x", 12}, {"250", 250}, {"", 33}};
  for (const auto& [value, number] : netCases) {
    EXPECT_EQ(loadSection(QByteArray("IdNet=") + value).context.NetNumber, number) << value;
  }
  // The file stores a position in a list of sizes, not the size: 0 stands for 16, 3 for 128, 6 for
  // 1000 and 7 for 1024. A position outside the list, such as 8 or -1, gives 7.
  const std::tuple<const char*, int, int> sizeCases[] = {{"0", 0, 16}, {"8", 7, 1024}, {"6", 6, 1000},
                                                         {"", 7, 1024}, {"-1", 7, 1024}, {"3abc", 3, 128}};
  for (const auto& [value, item, size] : sizeCases) {
    const Loaded loaded = loadSection(QByteArray("IGetSize=") + value);
    EXPECT_EQ(loaded.link.PortionSizeItem, item) << value;
    EXPECT_EQ(loaded.link.PortionSize, size) << value;
  }
}

TEST_F(SettingsFileTest, PhoneQuestionMarkOrMissingGivesNoNumber) {
  EXPECT_TRUE(loadSection("Phone=?").link.PhoneNumber.isEmpty());
  // A question mark at the start discards the whole value, digits included. The quotes are removed
  // before that test is made.
  EXPECT_TRUE(loadSection("Phone=\"?123\"").link.PhoneNumber.isEmpty());
  EXPECT_TRUE(loadSection("IdNet=5").link.PhoneNumber.isEmpty());
  EXPECT_EQ(loadSection("Phone=\" 8-495-123 \"").link.PhoneNumber, QStringLiteral("8-495-123"));
}

TEST_F(SettingsFileTest, HistorySkipsEmptyKeysAndIsWrittenBackWithoutGaps) {
  const Loaded loaded = loadSection("File0=a\r\nFile1=\r\nFile2=b\r\n");
  EXPECT_EQ(loaded.history, (QStringList{"a", "b"}));
  ASSERT_TRUE(SaveSettings(path(), loaded.link, loaded.context.NetNumber, loaded.history));
  const platform::IniFile ini = platform::IniFile::load(path());
  EXPECT_EQ(ini.read(QStringLiteral("ZR_UserLink"), QStringLiteral("File0"), {}), QStringLiteral("a"));
  EXPECT_EQ(ini.read(QStringLiteral("ZR_UserLink"), QStringLiteral("File1"), {}), QStringLiteral("b"));
  for (int k = 2; k < 10; ++k) {
    // The default x would come back if the key were absent, so an empty result shows that the key
    // was written with no value.
    EXPECT_EQ(ini.read(QStringLiteral("ZR_UserLink"), QStringLiteral("File%1").arg(k), QStringLiteral("x")), QString());
  }
}

TEST_F(SettingsFileTest, TheSavedPortIsWrittenNotTheCurrentOne) {
  LinkSettings link;
  // Saved as COM3 and loaded again as 2. SaveSettings receives the link settings and not the
  // context, so a port changed only in the context is not stored.
  link.SavedPort = 2;
  ASSERT_TRUE(SaveSettings(path(), link, 33, {}));
  EXPECT_EQ(load().context.Port, 2);
}

TEST_F(SettingsFileTest, TelephoneAndTenCyrillicNamesSurviveARoundTrip) {
  LinkSettings link;
  link.PhoneNumber = QStringLiteral("8 (495) 123-45-67");
  // Only the position is set here. The size of 64 checked below is worked out from it on loading.
  link.PortionSizeItem = 2;
  QStringList history;
  for (int k = 0; k < 10; ++k) history << QStringLiteral("/дом/журналы/журнал №%1 «цех».dat").arg(k);
  ASSERT_TRUE(SaveSettings(path(), link, 200, history));
  EXPECT_TRUE(read().contains(platform::toCp1251(history[0]))) << "stored as Windows-1251";

  const Loaded loaded = load();
  EXPECT_EQ(loaded.link.PhoneNumber, link.PhoneNumber);
  EXPECT_EQ(loaded.history, history);
  EXPECT_EQ(loaded.context.NetNumber, 200);
  EXPECT_EQ(loaded.link.PortionSize, 64);
}

TEST_F(SettingsFileTest, GarbageGivesDefaultsAndAFileNameCannotInjectKeys) {
  QByteArray garbage;
  // 131 is odd, so the products run through all 256 byte values, zero and line ends included,
  // before they repeat.
  for (int i = 0; i < 100000; ++i) garbage += static_cast<char>((i * 131) & 0xFF);
  write(garbage);
  const Loaded loaded = load();
  EXPECT_EQ(loaded.context.NetNumber, 33);
  EXPECT_EQ(loaded.context.Port, 1);

  // Written as it stands, the line break would end the File0 line and turn the rest of the name
  // into a ComPort key of its own.
  const QStringList history{QStringLiteral("a.dat\r\nComPort=COM4")};
  ASSERT_TRUE(SaveSettings(path(), LinkSettings{}, 33, history));
  EXPECT_EQ(load().context.Port, 1);
}

TEST_F(SettingsFileTest, AnUnwritableLocationLosesOnlyThisRunsSettings) {
  write("[ZR_UserLink]\r\nIdNet=77\r\n");
  const QByteArray before = read();
  // A local object, so it is gone before the fixture removes its folder.
  testsupport::Unwritable locked(folder_.path());
  if (!locked.works()) GTEST_SKIP() << "this file system cannot make a folder unwritable";
  EXPECT_FALSE(SaveSettings(path(), LinkSettings{}, 33, {}));
  EXPECT_EQ(read(), before);
  EXPECT_EQ(load().context.NetNumber, 77) << "a file that cannot be written is still read";
}

TEST_F(SettingsFileTest, EverySavedPortComesBack) {
  for (int port = 0; port < ZRV_PORT_COUNT; ++port) {
    LinkSettings link;
    link.SavedPort = port;
    ASSERT_TRUE(SaveSettings(path(), link, 33, {}));
    EXPECT_EQ(load().context.Port, port);
  }
}

TEST_F(SettingsFileTest, ANameTheCodePageCannotHoldIsLeftOutOfTheFile) {
  // The second name has Chinese characters and the third has ö and ß, none of which Windows-1251
  // contains. Both are dropped whole, and the two that remain keep their order.
  const QStringList history{QStringLiteral("/data/журнал.dat"), QStringLiteral("/data/日誌.dat"),
                            QStringLiteral("/data/Größe.dat"), QStringLiteral("/data/b.dat")};
  ASSERT_TRUE(SaveSettings(path(), LinkSettings{}, 33, history));
  EXPECT_EQ(load().history,
            (QStringList{QStringLiteral("/data/журнал.dat"), QStringLiteral("/data/b.dat")}))
      << "never a path with '?' in place of what the file cannot hold";
}

TEST(SettingsFilePaths, SitBesideTheProgramWithItsExtensionReplaced) {
  QTemporaryDir folder;
  const auto paths = SettingsFilePaths(platform::ProgramLocation::fromPath(folder.filePath(QStringLiteral("ctlaccess"))));
  EXPECT_EQ(paths.read, folder.filePath(QStringLiteral("ctlaccess.ini")));
  EXPECT_EQ(paths.save, paths.read);
  // An existing extension is replaced and not added to: ctl.exe gives ctl.ini, while a name
  // without one simply gains .ini.
  EXPECT_EQ(SettingsFilePaths(platform::ProgramLocation::fromPath(folder.filePath(QStringLiteral("ctl.exe")))).read,
            folder.filePath(QStringLiteral("ctl.ini")));
}

TEST(SettingsFilePaths, AProgramFolderThatCannotBeWrittenSavesInTheConfigFolderAndReadsFromThereOnceItExists) {
  QTemporaryDir program;
  QTemporaryDir config;
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  // Points the configuration folder at a temporary one, so the test neither reads nor changes the
  // settings of the user running it.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  const QString beside = program.filePath(QStringLiteral("ctlaccess.ini"));
  const QString configured = config.filePath(QStringLiteral("ctlaccess/ctlaccess.ini"));
  {
    // The empty file has to be made before the folder is locked, since nothing can be created
    // there afterwards.
    QFile file(beside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  {
    testsupport::Unwritable locked(program.path());
    if (!locked.works()) GTEST_SKIP() << "this file system cannot make a folder unwritable";
    const auto location = platform::ProgramLocation::fromPath(program.filePath(QStringLiteral("ctlaccess")));
    auto paths = SettingsFilePaths(location);
    EXPECT_EQ(paths.read, beside) << "the file beside the program until the config folder has one";
    EXPECT_EQ(paths.save, configured);
    // The config folder starts out empty, without the ctlaccess folder the path names, and the
    // save still has to succeed.
    ASSERT_TRUE(SaveSettings(paths.save, LinkSettings{}, 77, {}));
    // The paths are asked for again because the choice depends on which files exist at the time of
    // the call; the save has just created the one in the config folder.
    paths = SettingsFilePaths(location);
    EXPECT_EQ(paths.read, configured);
  }
  // A null value means the variable was not set at all, which differs from set but empty, so it is
  // removed and not set to an empty string.
  if (savedConfig.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", savedConfig);
  }
}

}  // namespace
