/*
 * Checks where StagingFile puts a transfer's temporary file and how it opens, appends to, closes,
 * deletes or keeps it. The name is built first, in a private folder made for the run under the
 * temporary folder, or under the program's folder if that one is unusable; the file is then opened
 * at that name. Tests replace the temporary folder through the host and record message boxes, and
 * most expect no box at all. Others plant files and links in the way or simulate a full disk, and
 * check that other files keep their contents.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "ctlaccess/core/staging_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/scripted_prompts.h"

namespace {

using namespace ctlaccess;

// "ctlaccess-XXXXXX/ctlaccess.TMP": the run's folder and the file's name.
constexpr qsizetype kFolderAndNameLength = 9 + platform::PrivateFolder::kNameTail + 13;

class StagingFileTest : public ::testing::Test {
 protected:
  // Done here and not in a constructor, because GoogleTest's fatal assertions cannot be used in
  // constructors.
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(program_.isValid());
    // A temporary folder as /tmp is: everyone may put files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp_.path()).constData(), 01777), 0);
  }

  // Both folders are passed with a trailing slash. The default callback captures the fixture, so a
  // host made here must not outlive the test.
  StagingHost host(std::function<QString()> folder = {}) {
    StagingHost h{&boxes_, QStringLiteral("/opt/ctl/ctlaccess"), program_.path() + u'/', QStringLiteral("ctlaccess")};
    h.temporaryFolder = folder ? std::move(folder) : [this] { return tmp_.path() + u'/'; };
    return h;
  }
  // The name a staging file of `staging` has or will have.
  static QString nameOf(const StagingFile& staging) { return staging.BuildTempFileName(kFileNameRoom); }
  static QByteArray read(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }
  static void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failure here leaves only this helper; the calling test carries on with its next line.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  QTemporaryDir tmp_;
  QTemporaryDir program_;
  testsupport::ScriptedMessageBoxes boxes_;
};

TEST_F(StagingFileTest, TheNameIsTheProgramsWithTMPInAFolderOfTheRunsOwn) {
  StagingFile staging(host());
  // Asking for the name is enough to create the run's folder: the checks below find it on disk
  // although no file has been opened.
  const QString name = nameOf(staging);
  const QFileInfo file(name);
  EXPECT_EQ(file.fileName(), QStringLiteral("ctlaccess.TMP"));
  EXPECT_EQ(QFileInfo(file.path()).path(), tmp_.path());
  EXPECT_TRUE(QFileInfo(file.path()).fileName().startsWith(QStringLiteral("ctlaccess-")));
  struct stat folder {};
  ASSERT_EQ(::lstat(QFile::encodeName(file.path()).constData(), &folder), 0);
  EXPECT_TRUE(S_ISDIR(folder.st_mode));
  // The mask includes the set-id and sticky bits, so the mode has to be exactly 0700. lstat is
  // used so that a symbolic link would not pass for a folder.
  EXPECT_EQ(folder.st_mode & 07777, 0700U) << "no other user may enter it";
  EXPECT_EQ(folder.st_uid, ::geteuid());
  EXPECT_EQ(nameOf(staging), name) << "one folder for the whole run";

  StagingHost exe = host();
  // Only the last extension gives way to TMP: ctl.v2.exe becomes ctl.v2.TMP, and the folder's
  // prefix keeps ctl.v2 as well.
  exe.programFileName = QStringLiteral("ctl.v2.exe");
  StagingFile other(exe);
  const QFileInfo otherFile(nameOf(other));
  EXPECT_EQ(otherFile.fileName(), QStringLiteral("ctl.v2.TMP"));
  EXPECT_TRUE(QFileInfo(otherFile.path()).fileName().startsWith(QStringLiteral("ctl.v2-")));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(StagingFileTest, AnUnusableTemporaryFolderFallsBackToTheProgramFolder) {
  const QString missing = tmp_.path() + QStringLiteral("/missing/");
  // Three kinds of unusable folder: none given, a path of 1200 characters that leaves no room for
  // a name, and one that does not exist. Each falls back without a message.
  for (const QString& temporary : {QString(), QString(1200, u'x'), missing}) {
    StagingFile staging(host([temporary] { return temporary; }));
    const QFileInfo file(nameOf(staging));
    EXPECT_EQ(QFileInfo(file.path()).path(), program_.path()) << temporary.left(40).toStdString();
    EXPECT_EQ(file.fileName(), QStringLiteral("ctlaccess.TMP"));
  }
  EXPECT_TRUE(boxes_.shown.empty());

  StagingFile tooShort(host());
  // Five characters hold neither candidate, so there is nothing left to fall back to. Only then is
  // the user told, and the caller gets an empty name.
  EXPECT_EQ(tooShort.BuildTempFileName(5), QString());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("Не могу получить\nимя для временного файла"));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("/opt/ctl/ctlaccess"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
}

TEST_F(StagingFileTest, ATMPDIRTooLongForTheNameOfAnyLengthGivesTheProgramFolder) {
  const QByteArray saved = qgetenv("TMPDIR");
  // Each number is the length of the whole path, slash included. Even 1147 is too long: the 13
  // characters of ctlaccess.TMP alone would bring it to 1160, over the limit of 1159.
  for (const int length : {1147, 1150, 4095, 4096, 100000}) {
    qputenv("TMPDIR", "/" + QByteArray(length - 1, 'x'));
    StagingHost defaultFolder = host();
    defaultFolder.temporaryFolder = platform::temporaryFolder;
    StagingFile staging(defaultFolder);
    EXPECT_TRUE(nameOf(staging).startsWith(program_.path() + u'/')) << length;
  }
  // A real folder whose path, with its "/", the run's folder and the name, is 1159 long.
  QString deep = tmp_.path();
  // The extra 1 is the slash between this path and the run's folder. The path is built from parts
  // of at most 200 characters, since common file systems limit a single name to 255 bytes.
  const qsizetype fitting = kFileNameRoom - kFolderAndNameLength - 1;
  while (deep.size() < fitting) deep += u'/' + QString(std::min<qsizetype>(200, fitting - deep.size() - 1), u'd');
  ASSERT_EQ(deep.size(), fitting);
  ASSERT_TRUE(QDir().mkpath(deep));
  qputenv("TMPDIR", QFile::encodeName(deep));
  StagingHost fits = host();
  fits.temporaryFolder = platform::temporaryFolder;
  StagingFile staging(fits);
  const QString name = nameOf(staging);
  EXPECT_EQ(name.size(), kFileNameRoom) << "a name of 1159 fits";
  EXPECT_TRUE(name.startsWith(deep + u'/'));
  // Put back because Qt takes its temporary folder from TMPDIR, so the QTemporaryDir members of
  // later tests would otherwise land in the deep folder or fail.
  if (saved.isNull()) {
    qunsetenv("TMPDIR");
  } else {
    qputenv("TMPDIR", saved);
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(StagingFileTest, WritesAppendAndDeleteRemovesTheFileAndTheEndItsFolder) {
  QString name;
  {
    StagingFile staging(host());
    staging.OpenTempFile();
    ASSERT_TRUE(staging.TempFileHeld());
    name = staging.TempFileName();
    EXPECT_TRUE(staging.WriteTempFile(reinterpret_cast<const uint8_t*>("abc"), 3));
    EXPECT_TRUE(staging.WriteTempFile(reinterpret_cast<const uint8_t*>("de"), 2));
    // Writing nothing succeeds, even with a null pointer, so a caller need not treat an empty
    // block as a special case.
    EXPECT_TRUE(staging.WriteTempFile(nullptr, 0));
    // Read through a second handle while the staging file is still open, so each write must
    // already have reached the file and not wait in a buffer for the close.
    EXPECT_EQ(read(name), QByteArray("abcde"));
    EXPECT_EQ(QFile::permissions(name) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    staging.CloseTempFile();
    // Closing does not give the file up: it stays on disk and held until it is deleted or kept.
    EXPECT_TRUE(staging.TempFileHeld());
    EXPECT_TRUE(QFile::exists(name));
    staging.DeleteTempFile();
    // The second call finds nothing to delete and must do no harm, so clean-up code may call it
    // without checking first.
    staging.DeleteTempFile();
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_EQ(staging.TempFileName(), name) << "the name remains";
    // With no file held, a write returns false and shows no box, as the check at the end of the
    // test confirms.
    EXPECT_FALSE(staging.WriteTempFile(reinterpret_cast<const uint8_t*>("x"), 1));

    staging.OpenTempFile();
    EXPECT_EQ(staging.TempFileName(), name) << "the next transfer stages in the same folder";
    staging.DeleteTempFile();
  }
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(name).path())) << "the run's end takes its empty folder";
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(StagingFileTest, TwoRunningCopiesStageSideBySide) {
  StagingFile first(host());
  first.OpenTempFile();
  ASSERT_TRUE(first.TempFileHeld());
  first.WriteTempFile(reinterpret_cast<const uint8_t*>("keep"), 4);

  StagingFile second(host());
  second.OpenTempFile();
  ASSERT_TRUE(second.TempFileHeld());
  second.WriteTempFile(reinterpret_cast<const uint8_t*>("mine"), 4);
  // Both copies use the same program name and temporary folder, so it is the ending of the run's
  // folder that keeps their files apart.
  EXPECT_NE(second.TempFileName(), first.TempFileName());
  EXPECT_EQ(read(first.TempFileName()), QByteArray("keep")) << "the first copy's file is not touched";
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(StagingFileTest, NothingOtherUsersLeftInTheTemporaryFolderStopsTheStaging) {
  // The staging file's old place, taken first: as a file of another user, a
  // symbolic link to a file of the user's, a folder.
  const QString victim = tmp_.filePath(QStringLiteral("victim"));
  write(victim, "precious");
  write(tmp_.filePath(QStringLiteral("ctlaccess.TMP")), "theirs");
  // Only root may give a file to another owner. For other users the file stays their own and the
  // rest of the test still applies.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(tmp_.filePath(QStringLiteral("ctlaccess.TMP"))).constData(), 65534, 65534),
              0);
  }
  // This link and the folder made next begin like a run's folder, so the staging must create a new
  // one and not adopt a name that merely looks right.
  ASSERT_TRUE(QFile::link(victim, tmp_.filePath(QStringLiteral("ctlaccess-link"))));
  ASSERT_TRUE(QDir(tmp_.path()).mkdir(QStringLiteral("ctlaccess-AAAAAA")));

  StagingFile staging(host());
  staging.OpenTempFile();
  ASSERT_TRUE(staging.TempFileHeld());
  EXPECT_TRUE(staging.WriteTempFile(reinterpret_cast<const uint8_t*>("journal"), 7));
  EXPECT_EQ(read(staging.TempFileName()), QByteArray("journal"));
  EXPECT_EQ(read(victim), QByteArray("precious"));
  EXPECT_EQ(read(tmp_.filePath(QStringLiteral("ctlaccess.TMP"))), QByteArray("theirs"));
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(StagingFileTest, AHardLinkAtTheStagingNameIsRefused) {
  const QString victim = tmp_.filePath(QStringLiteral("victim"));
  write(victim, "precious");
  StagingFile staging(host());
  // Asking for the name before opening creates the folder, which gives the test a place to plant
  // the link.
  const QString name = nameOf(staging);
  ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(name).constData()), 0);

  staging.OpenTempFile();
  EXPECT_FALSE(staging.TempFileHeld());
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Не могу создать временный файл\n\"%1\"").arg(name));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("/opt/ctl/ctlaccess"));
  // A refused open leaves no name, unlike a deletion, after which the last name can still be read.
  EXPECT_TRUE(staging.TempFileName().isEmpty());
  // The link and the victim are one file, so emptying it on opening, before the refusal, would
  // already have destroyed these bytes.
  EXPECT_EQ(read(victim), QByteArray("precious"));
  EXPECT_EQ(read(name), QByteArray("precious")) << "the link is left as it was";
}

TEST_F(StagingFileTest, AKeptFileOutlivesTheRunAndTheUserIsToldWhere) {
  QString kept;
  {
    StagingFile staging(host());
    staging.OpenTempFile();
    ASSERT_TRUE(staging.TempFileHeld());
    staging.WriteTempFile(reinterpret_cast<const uint8_t*>("journal"), 7);
    staging.CloseTempFile();
    kept = staging.TempFileName();
    // Hands the file over to the user: the staging lets go of it, so neither a later deletion nor
    // the end of the run removes it.
    staging.KeepTempFile();
    EXPECT_FALSE(staging.TempFileHeld());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Данные остались во временном файле\n\"%1\"").arg(kept));
    EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("/opt/ctl/ctlaccess"));
    EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Warning);

    staging.OpenTempFile();
    ASSERT_TRUE(staging.TempFileHeld());
    // The kept file still occupies the name in the first folder, so staging there again would
    // overwrite the data the user was just told about.
    EXPECT_NE(QFileInfo(staging.TempFileName()).path(), QFileInfo(kept).path()) << "the next one stages elsewhere";
    EXPECT_EQ(QFileInfo(staging.TempFileName()).fileName(), QStringLiteral("ctlaccess.TMP"));
    staging.DeleteTempFile();  // what the program's end does
  }
  // Read after the staging object is gone, which shows that its clean-up spares the folder holding
  // the kept file.
  EXPECT_EQ(read(kept), QByteArray("journal"));
}

TEST_F(StagingFileTest, AFullDiskGivesTheWriteErrorAndDeletesTheFile) {
  StagingFile staging(host());
  staging.OpenTempFile();
  ASSERT_TRUE(staging.TempFileHeld());
  const QString name = staging.TempFileName();
  bool written = true;
  {
    // Eight bytes are written with room for four. The simulated full disk lives only for this one
    // write, so the checks that follow run without it.
    testsupport::FullDisk full(4);
    written = staging.WriteTempFile(reinterpret_cast<const uint8_t*>("too long"), 8);
  }

  EXPECT_FALSE(written);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Ошибка записи во временный файл\n\"%1\"").arg(name));
  // A failed write also ends the staging: the incomplete file is deleted at once and not left for
  // the caller to remove.
  EXPECT_FALSE(staging.TempFileHeld());
  EXPECT_FALSE(QFile::exists(name));
}

}  // namespace
