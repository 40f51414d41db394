// The window's core against peers that are not kind and on a machine shared
// with other users: a device server that floods, a pseudo-terminal opened by
// a user who is not root, a temporary folder where someone else was first.
// The real zrvCLNK.so from a program folder of the test's own; no window.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "ctlaccess/journal/journal_download.h"
#include "tests/support/emulator_process.h"
#include "tests/support/flooding_server.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/unprivileged_user.h"

namespace {

using platform::BoxAnswer;

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HostilePeer : public ::testing::Test {
 protected:
  HostilePeer() {
    for (const char* name : {"ZRV_DIR", "ZRVCLNK_INI", "ZRVCLNK_COM2"}) ::unsetenv(name);
    ::setenv("TMPDIR", QFile::encodeName(temporary_.path()).constData(), 1);
    ::setenv("ZRVCLNK_INI", QFile::encodeName(program_.filePath(QStringLiteral("zrvCLNK.ini"))).constData(), 1);
    QFile::copy(QStringLiteral(ZRVCLNK_MODULE_PATH), program_.filePath(QStringLiteral("zrvCLNK.so")));
    dialogs_.name = output_.filePath(QStringLiteral("журнал.dat"));
  }
  ~HostilePeer() override {
    state_.reset();
    for (const char* name : {"TMPDIR", "ZRVCLNK_INI", "ZRVCLNK_COM2"}) ::unsetenv(name);
  }

  // The program's state as the window builds it, COM2 mapped to `line` and open.
  ctlaccess::ProgramState& openOn(const QString& line) {
    ::setenv("ZRVCLNK_COM2", QFile::encodeName(line).constData(), 1);
    state_ = std::make_unique<ctlaccess::ProgramState>(ctlaccess::ProgramHost{
        platform::ProgramLocation::fromPath(program_.filePath(QStringLiteral("ctlaccess"))), &boxes_, &pending_,
        &dialogs_});
    EXPECT_TRUE(state_->Start());
    state_->link.Port = 1;
    state_->panel().SBtnComOpenCloseClick();
    EXPECT_EQ(state_->link.IsOpen, 1);
    return *state_;
  }
  QString saved() const { return *dialogs_.name; }

  QTemporaryDir program_;
  QTemporaryDir temporary_;
  QTemporaryDir output_;
  testsupport::ScriptedMessageBoxes boxes_;
  platform::QtPendingMessages pending_;
  testsupport::ScriptedFileDialogs dialogs_;
  std::unique_ptr<ctlaccess::ProgramState> state_;
};

TEST_F(HostilePeer, StopEndsADownloadFromADeviceServerThatNeverStopsSending) {
  testsupport::FloodingServer server(testsupport::kLargestFrameHeader);
  ASSERT_TRUE(server.isListening());
  ctlaccess::ProgramState& state = openOn(server.linkAddress());
  boxes_.setFallback(BoxAnswer::Ok);
  // The Stop button, pressed while the first request waits on the line.
  QTimer::singleShot(300, [&state] { state.panel().SBtnComStopClick(); });
  ctlaccess::SBtnJurLinkClick(state, false);

  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_TRUE(boxes_.shown[0].text.startsWith(QStringLiteral("COM2: [Ош=-51]"))) << boxes_.shown[0].text.toStdString();
  EXPECT_EQ(state.link.Busy, 0);
  EXPECT_FALSE(state.staging().TempFileHeld());
  EXPECT_FALSE(QFile::exists(saved()));
  // A size request is a frame of 10 bytes: the stop came within the first
  // series of ten attempts, not after it.
  EXPECT_GT(server.bytesReceived(), 0U);
  EXPECT_LT(server.bytesReceived(), 10U * 10U);
}

TEST_F(HostilePeer, AFileOfTheStagingNameThatAnotherUserLeftDoesNotStopADownload) {
  testsupport::EmulatorProcess emulator;
  ASSERT_TRUE(emulator.start({QStringLiteral("--journal-records"), QStringLiteral("40")}))
      << emulator.errorText().toStdString();
  // The temporary folder as /tmp is, with the staging file's old place taken.
  ASSERT_EQ(::chmod(QFile::encodeName(temporary_.path()).constData(), 01777), 0);
  const QString taken = temporary_.filePath(QStringLiteral("ctlaccess.TMP"));
  {
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("theirs");
  }
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
  }

  ctlaccess::ProgramState& state = openOn(emulator.linkPath());
  boxes_.answer({BoxAnswer::Yes});
  ctlaccess::SBtnJurLinkClick(state, false);
  EXPECT_TRUE(boxes_.shown.size() == 1 && boxes_.shown[0].type == platform::BoxType::Question)
      << boxes_.shown.back().text.toStdString();
  EXPECT_GT(QFileInfo(saved()).size(), 0);
  EXPECT_EQ(state.lastJournal().LastJournalFile, saved());
  EXPECT_EQ(readFile(taken), QByteArray("theirs"));
}

TEST(UnprivilegedPort, OpenCloseOpenInTheWindowsCoreWorksRunAfterRun) {
  const testsupport::UnprivilegedUser user;
  if (!user.unavailable().isEmpty()) GTEST_SKIP() << user.unavailable().toStdString();
  testsupport::EmulatorProcess emulator;
  ASSERT_TRUE(emulator.start({})) << emulator.errorText().toStdString();
  ASSERT_TRUE(user.hand(emulator.readyName()));
  const QString helper = user.place(QStringLiteral(OPEN_CLOSE_HELPER_PATH), QStringLiteral("ctlaccess"));
  ASSERT_FALSE(helper.isEmpty());
  ASSERT_FALSE(user.place(QStringLiteral(ZRVCLNK_MODULE_PATH), QStringLiteral("zrvCLNK.so")).isEmpty());

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("ZRV_DIR"));
  environment.insert(QStringLiteral("ZRVCLNK_COM2"), emulator.readyName());
  environment.insert(QStringLiteral("ZRVCLNK_INI"), user.folder() + QStringLiteral("/zrvCLNK.ini"));
  environment.insert(QStringLiteral("HOME"), user.folder());
  for (int run = 1; run <= 3; ++run) {
    QProcess clicks;
    clicks.setProcessEnvironment(environment);
    user.start(clicks, helper, {});
    ASSERT_TRUE(clicks.waitForFinished(30000));
    EXPECT_EQ(clicks.exitCode(), 0) << clicks.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(clicks.readAllStandardOutput()), QStringLiteral("1\n0\n1\n")) << "run " << run;
  }
}

}  // namespace
