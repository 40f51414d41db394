/*
 * Checks IniFile by loading, changing and saving small files and comparing the bytes on disk.
 * Reading is lenient: a missing file or garbage gives the caller's default. Writing changes the
 * object in memory, and the file changes when save() runs, so the tests that write look at the
 * file or load it again afterwards. The last tests cover saves that fail.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ini_file.h"
#include "tests/support/full_disk.h"

namespace {

using platform::IniFile;

QString writeFile(const QTemporaryDir& dir, const QByteArray& contents) {
  const QString path = dir.filePath(QStringLiteral("test.ini"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(contents);
  return path;
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

TEST(IniFile, MissingFileReadsAsDefaults) {
  const IniFile ini = IniFile::load(QStringLiteral("/nonexistent/folder/x.ini"));
  EXPECT_EQ(ini.read(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

TEST(IniFile, SectionsAndKeysIgnoreCaseAndValuesLoseTheirQuotes) {
  QTemporaryDir dir;
  // Two sections hold a Phone key, so an answer of "wrong" would show that the section was
  // ignored.
  const QString path = writeFile(dir,
                                 "; comment\r\n[other]\r\nPhone=wrong\r\n[zr_userlink]\r\n"
                                 "  PHONE =  \"8 123 45\"  \r\nIdNet=12\r\nEmpty=\r\nOne=\"\r\n");
  const IniFile ini = IniFile::load(path);
  const QString section = QStringLiteral("ZR_UserLink");
  EXPECT_EQ(ini.read(section, QStringLiteral("Phone"), {}), QStringLiteral("8 123 45"));
  EXPECT_EQ(ini.read(section, QStringLiteral("idnet"), {}), QStringLiteral("12"));
  // A key that is there with nothing after "=" gives an empty value, not the default "d".
  EXPECT_EQ(ini.read(section, QStringLiteral("Empty"), QStringLiteral("d")), QString());
  // A single quote mark is no pair, so it stays in the value.
  EXPECT_EQ(ini.read(section, QStringLiteral("One"), {}), QStringLiteral("\""));
  EXPECT_EQ(ini.read(section, QStringLiteral("Missing"), QStringLiteral("?")), QStringLiteral("?"));
}

TEST(IniFile, WritingKeepsOtherLinesAndReplacesInPlace) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  IniFile ini = IniFile::load(path);
  ini.write(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10"));
  ini.write(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
  ini.write(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"));
  ASSERT_TRUE(ini.save(path));
  // The changed key keeps its place but takes the new spelling, X for x, while the header stays
  // [A]. The new key z goes before the blank line that ends its section, and the new section C
  // comes last after a blank line. The line ends become \r\n throughout, also on lines that were
  // not changed.
  EXPECT_EQ(readFile(path), QByteArray("; keep me\r\n[A]\r\nX=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n"));
}

TEST(IniFile, CyrillicValuesAreStoredAsWindows1251) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("new.ini"));
  IniFile ini = IniFile::load(path);
  ini.write(QStringLiteral("S"), QStringLiteral("File0"), QStringLiteral("/журналы/ж.dat"));
  ASSERT_TRUE(ini.save(path));
  // Each Cyrillic letter is one byte here; in UTF-8 it would be two.
  EXPECT_EQ(readFile(path), QByteArray("[S]\r\nFile0=/\xE6\xF3\xF0\xED\xE0\xEB\xFB/\xE6.dat\r\n"));
  EXPECT_EQ(IniFile::load(path).read(QStringLiteral("s"), QStringLiteral("file0"), {}),
            QStringLiteral("/журналы/ж.dat"));
}

TEST(IniFile, ALineBreakInAValueCannotWriteAnotherKey) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("safe.ini"));
  IniFile ini = IniFile::load(path);
  ini.write(QStringLiteral("S"), QStringLiteral("File0"), QStringLiteral("a.dat\r\nComPort=COM9\x01"));
  ASSERT_TRUE(ini.save(path));
  const IniFile back = IniFile::load(path);
  // The line break and the 0x01 are dropped, which joins the two parts into one harmless value.
  EXPECT_EQ(back.read(QStringLiteral("S"), QStringLiteral("File0"), {}), QStringLiteral("a.datComPort=COM9"));
  EXPECT_EQ(back.read(QStringLiteral("S"), QStringLiteral("ComPort"), QStringLiteral("none")), QStringLiteral("none"));
}

TEST(IniFile, GarbageAndBinaryBytesReadAsDefaults) {
  QTemporaryDir dir;
  QByteArray garbage(200000, '\0');
  // The multiplier is odd, so each run of 256 bytes holds every byte value once, zeros and line
  // breaks included. The largest product, about 1.58 billion, still fits an int.
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) & 0xFF);
  garbage += QByteArray(100000, 'x');  // one huge line
  const IniFile ini = IniFile::load(writeFile(dir, garbage));
  EXPECT_EQ(ini.read(QStringLiteral("ZR_UserLink"), QStringLiteral("IdNet"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(IniFile, AFullDiskLeavesTheOldFileWhole) {
  QTemporaryDir dir;
  const QString path = writeFile(dir, "[S]\r\nFile0=old\r\n");
  IniFile ini = IniFile::load(path);
  // With 500 characters in the value, the new contents cannot fit the limit of 100 bytes set
  // below.
  ini.write(QStringLiteral("S"), QStringLiteral("File0"), QString(500, u'n'));
  bool saved = false;
  {
    testsupport::FullDisk full(100);
    saved = ini.save(path).ok();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(readFile(path), QByteArray("[S]\r\nFile0=old\r\n"));
}

TEST(IniFile, SaveIntoAMissingFolderFailsAndLeavesNothing) {
  const IniFile ini;
  EXPECT_FALSE(ini.save(QStringLiteral("/nonexistent/folder/x.ini")));
}

}  // namespace
