#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "ctlaccess/core/staging_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/scripted_prompts.h"

namespace {

using namespace ctlaccess;

class StagingFileTest : public ::testing::Test {
 protected:
  StagingHost host(std::function<QString()> folder = {}) {
    StagingHost h{&boxes_, QStringLiteral("/opt/ctl/ctlaccess"), QStringLiteral("/opt/ctl/"), QStringLiteral("ctlaccess")};
    h.temporaryFolder = folder ? std::move(folder) : [this] { return tmp_.path() + u'/'; };
    return h;
  }
  QString stagingName() const { return tmp_.filePath(QStringLiteral("ctlaccess.TMP")); }
  static QByteArray read(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  QTemporaryDir tmp_;
  testsupport::ScriptedMessageBoxes boxes_;
};

TEST_F(StagingFileTest, TheNameIsTheProgramsWithTMPInTheTemporaryFolder) {
  EXPECT_EQ(StagingFile(host()).BuildTempFileName(kFileNameRoom), stagingName());
  StagingHost exe = host();
  exe.programFileName = QStringLiteral("ctl.v2.exe");
  EXPECT_EQ(StagingFile(exe).BuildTempFileName(kFileNameRoom), tmp_.filePath(QStringLiteral("ctl.v2.TMP")));
}

TEST_F(StagingFileTest, AnUnusableTemporaryFolderFallsBackToTheProgramFolder) {
  EXPECT_EQ(StagingFile(host([] { return QString(); })).BuildTempFileName(kFileNameRoom),
            QStringLiteral("/opt/ctl/ctlaccess.TMP"));
  EXPECT_EQ(StagingFile(host([] { return QString(1200, u'x'); })).BuildTempFileName(kFileNameRoom),
            QStringLiteral("/opt/ctl/ctlaccess.TMP"));
  EXPECT_TRUE(boxes_.shown.empty());

  EXPECT_EQ(StagingFile(host()).BuildTempFileName(5), QString());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("Не могу получить\nимя для временного файла"));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("/opt/ctl/ctlaccess"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
}

TEST_F(StagingFileTest, ATMPDIRTooLongForTheNameOfAnyLengthGivesTheProgramFolder) {
  const QByteArray saved = qgetenv("TMPDIR");
  for (const int length : {1147, 1150, 4095, 4096, 100000}) {
    qputenv("TMPDIR", "/" + QByteArray(length - 1, 'x'));
    StagingHost defaultFolder = host();
    defaultFolder.temporaryFolder = platform::temporaryFolder;
    EXPECT_EQ(StagingFile(defaultFolder).BuildTempFileName(kFileNameRoom), QStringLiteral("/opt/ctl/ctlaccess.TMP"))
        << length;
  }
  qputenv("TMPDIR", "/" + QByteArray(1144, 'x'));  // with its "/" and the name: 1159
  StagingHost fits = host();
  fits.temporaryFolder = platform::temporaryFolder;
  EXPECT_EQ(StagingFile(fits).BuildTempFileName(kFileNameRoom).size(), kFileNameRoom) << "a name of 1159 fits";
  if (saved.isNull()) {
    qunsetenv("TMPDIR");
  } else {
    qputenv("TMPDIR", saved);
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(StagingFileTest, WritesAppendAndDeleteRemovesTheFile) {
  StagingFile staging(host());
  staging.OpenTempFile();
  ASSERT_TRUE(staging.TempFileHeld());
  EXPECT_TRUE(staging.WriteTempFile(reinterpret_cast<const uint8_t*>("abc"), 3));
  EXPECT_TRUE(staging.WriteTempFile(reinterpret_cast<const uint8_t*>("de"), 2));
  EXPECT_TRUE(staging.WriteTempFile(nullptr, 0));
  EXPECT_EQ(read(stagingName()), QByteArray("abcde"));
  EXPECT_EQ(QFile::permissions(stagingName()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
  staging.CloseTempFile();
  EXPECT_TRUE(staging.TempFileHeld());
  EXPECT_TRUE(QFile::exists(stagingName()));
  staging.DeleteTempFile();
  staging.DeleteTempFile();
  EXPECT_FALSE(QFile::exists(stagingName()));
  EXPECT_FALSE(staging.WriteTempFile(reinterpret_cast<const uint8_t*>("x"), 1));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(StagingFileTest, ASecondRunningCopyCannotTakeTheStagingFile) {
  StagingFile first(host());
  first.OpenTempFile();
  ASSERT_TRUE(first.TempFileHeld());
  first.WriteTempFile(reinterpret_cast<const uint8_t*>("keep"), 4);

  StagingFile second(host());
  second.OpenTempFile();
  EXPECT_FALSE(second.TempFileHeld());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Не могу создать временный файл\n\"%1\"").arg(stagingName()));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("/opt/ctl/ctlaccess"));
  EXPECT_TRUE(second.TempFileName().isEmpty());
  EXPECT_EQ(read(stagingName()), QByteArray("keep")) << "the first copy's file is not emptied";
}

TEST_F(StagingFileTest, ASymbolicLinkPlantedAtTheNameIsNotFollowed) {
  const QString victim = tmp_.filePath(QStringLiteral("victim"));
  {
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious");
  }
  ASSERT_EQ(::symlink(victim.toLocal8Bit().constData(), stagingName().toLocal8Bit().constData()), 0);
  StagingFile staging(host());
  staging.OpenTempFile();
  EXPECT_FALSE(staging.TempFileHeld());
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(read(victim), QByteArray("precious"));
}

TEST_F(StagingFileTest, AFileOfThatNameOwnedByAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  {
    QFile file(stagingName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("theirs");
  }
  ASSERT_EQ(::chown(stagingName().toLocal8Bit().constData(), 65534, 65534), 0);
  StagingFile staging(host());
  staging.OpenTempFile();
  EXPECT_FALSE(staging.TempFileHeld());
  EXPECT_EQ(read(stagingName()), QByteArray("theirs"));
}

TEST_F(StagingFileTest, AFullDiskGivesTheWriteErrorAndDeletesTheFile) {
  StagingFile staging(host());
  staging.OpenTempFile();
  ASSERT_TRUE(staging.TempFileHeld());
  bool written = true;
  {
    testsupport::FullDisk full(4);
    written = staging.WriteTempFile(reinterpret_cast<const uint8_t*>("too long"), 8);
  }

  EXPECT_FALSE(written);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Ошибка записи во временный файл\n\"%1\"").arg(stagingName()));
  EXPECT_FALSE(staging.TempFileHeld());
  EXPECT_FALSE(QFile::exists(stagingName()));
}

}  // namespace
