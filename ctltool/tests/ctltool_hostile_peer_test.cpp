// ctltool against peers and files that are not kind, and as a user who is not
// root: a device server that floods, texts full of escape sequences, a journal
// of half a gigabyte, a pseudo-terminal opened run after run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <iostream>
#include <utility>
#include <vector>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ctltool/tests/unprivileged_ctltool.h"
#include "ctltool/exit_codes.h"
#include "tests/support/emulator_process.h"
#include "tests/support/flooding_server.h"
#include "zarven/journal_generator.h"

namespace ctltool {
namespace {

// A controller's name and version text that would retitle the terminal's
// window, ring its bell and clear its screen if printed as they are.
constexpr const char* kHostileName = "Котельная \x1b]0;owned\x07\x1b[2J№2\r\nforged line";
// The colour sequence has no reset after it, so printed raw it would leave the terminal writing in
// red.
constexpr const char* kHostileVersion = "КТ-4\x1b[31m red";

// The streams stay raw bytes, because expectNoControlBytes() has to see what was printed before
// any decoding.
struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

class CtltoolHostile : public ::testing::Test {
 protected:
  CtltoolHostile() {
    QFile::copy(QStringLiteral(CTLTOOL_PATH), program_.filePath(QStringLiteral("ctltool")));
    QFile::copy(QStringLiteral(ZRVCLNK_MODULE_PATH), program_.filePath(QStringLiteral("zrvCLNK.so")));
    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ZRV_DIR", "ZRVCLNK_COM2", "DISPLAY", "WAYLAND_DISPLAY"}) {
      environment_.remove(QString::fromLatin1(name));
    }
    // This file doesn't exist until setLink() writes it, so a test that sets the link must do so
    // before it starts the tool.
    environment_.insert(QStringLiteral("ZRVCLNK_INI"), program_.filePath(QStringLiteral("zrvCLNK.ini")));
    environment_.insert(QStringLiteral("TMPDIR"), work_.path());
    environment_.insert(QStringLiteral("HOME"), work_.path());
  }

  QString program() const { return program_.filePath(QStringLiteral("ctltool")); }
  QString work(const QString& name) const { return work_.filePath(name); }

  // ASSERT_TRUE returns from this helper alone, which is why it returns void; after a failed start
  // the caller still goes on.
  void start(QProcess& process, const QStringList& arguments) {
    process.setProcessEnvironment(environment_);
    process.start(program(), arguments);
    ASSERT_TRUE(process.waitForStarted());
  }
  ToolRun run(const QStringList& arguments) {
    QProcess process;
    start(process, arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return finished(process);
  }
  static ToolRun finished(QProcess& process) {
    return ToolRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                   process.readAllStandardOutput(), process.readAllStandardError()};
  }
  // The link library's settings for COM2.
  void setLink(const QString& lines) {
    QFile file(program_.filePath(QStringLiteral("zrvCLNK.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[COM2]\n%1\n").arg(lines).toUtf8());
  }

  static zarven::Journal makeJournal(const char* controllerName, const char* versionText, uint16_t recordSize,
                                     uint32_t records) {
    zarven::JournalDescription description;
    description.controllerName = controllerName;
    description.versionText = versionText;
    description.variables = {{10, zarven::VariableType::Float32, "Т подачи"}};
    description.recordSize = recordSize;
    zarven::RecordRun recordRun;
    recordRun.count = records;
    recordRun.start = zarven::RecordTime{2026, 11, 30, 23, 59, 0, 250};
    recordRun.valueOf = [](uint32_t record, std::size_t) { return record * 0.5; };
    return zarven::buildJournal(description, recordRun);
  }
  // An empty data area writes nothing after the header; the half-gigabyte test relies on that.
  static void writeJournal(const QString& path, const zarven::Journal& journal) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(journal.header.data()), static_cast<qsizetype>(journal.header.size()));
    file.write(reinterpret_cast<const char*>(journal.data.data()), static_cast<qsizetype>(journal.data.size()));
  }

  static void expectNoControlBytes(const QByteArray& printed) {
    for (const char c : printed) {
      // Where char is signed, the UTF-8 bytes of Cyrillic text are negative: 0xD0, the first byte
      // of К, would be -48, less than 0x20, and be taken for a control byte. The cast makes it
      // 208. Newline and tab pass, while carriage return, escape, bell and delete fail.
      const auto byte = static_cast<unsigned char>(c);
      const bool control = (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
      EXPECT_FALSE(control) << "byte " << static_cast<int>(byte);
      if (control) return;
    }
  }

  QProcessEnvironment environment_;
  testsupport::EmulatorProcess emulator_;
  QTemporaryDir program_;
  QTemporaryDir work_;
};

TEST_F(CtltoolHostile, AClockReadFromADeviceServerThatFloodsEndsByItsDeadlineWithExit3) {
  testsupport::FloodingServer server(testsupport::kLargestFrameHeader);
  ASSERT_TRUE(server.isListening());
  setLink(QStringLiteral("ResponseTimeout=250"));
  const ToolRun flooded = run({QStringLiteral("clock"), QStringLiteral("--device"), server.linkAddress() + ",115200"});
  EXPECT_EQ(flooded.exitCode, ExitNoAnswer) << flooded.err.toStdString();
  // Either code is accepted, so the test fixes the exit code but not which of the two the message
  // names.
  EXPECT_TRUE(flooded.err.contains("-14") || flooded.err.contains("-16")) << flooded.err.toStdString();
  // Bytes at the server show that the request went out, so the exit code doesn't come from a
  // connection that was never made.
  EXPECT_GT(server.bytesReceived(), 0U);
}

TEST_F(CtltoolHostile, CtrlCStopsARequestToADeviceServerThatFloods) {
  testsupport::FloodingServer server(testsupport::kLargestFrameHeader);
  ASSERT_TRUE(server.isListening());
  QProcess process;
  start(process, {QStringLiteral("clock"), QStringLiteral("--device"), server.linkAddress()});
  // Ctrl+C once the request is on the line and the flood is coming in.
  for (int wait = 0; wait < 1000 && server.bytesReceived() == 0; ++wait) QThread::msleep(10);
  // The loop gives up after 1000 waits of 10 ms, about 10 s. A signal sent too early, before the
  // tool could handle it, would end the process by default action and prove nothing about the
  // request.
  ASSERT_GT(server.bytesReceived(), 0U);
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  ASSERT_TRUE(process.waitForFinished(30000));
  const ToolRun stopped = finished(process);
  // finished() gives -1 for a process killed by the signal, so this code shows that the tool
  // caught SIGINT and ended by itself.
  EXPECT_EQ(stopped.exitCode, ExitInterrupted) << stopped.err.toStdString();
}

TEST_F(CtltoolHostile, CheckAndInfoPrintNoEscapeByteOfAControllersTexts) {
  const QString journal = work(QStringLiteral("journal.zrv"));
  writeJournal(journal, makeJournal(kHostileName, kHostileVersion, 0, 20));
  for (const bool json : {false, true}) {
    QStringList arguments{QStringLiteral("check"), journal};
    if (json) arguments << QStringLiteral("--json");
    const ToolRun checked = run(arguments);
    EXPECT_EQ(checked.exitCode, ExitDone) << checked.err.toStdString();
    // Without this a tool that left the name out altogether would pass the byte check.
    EXPECT_TRUE(QString::fromUtf8(checked.out).contains(QStringLiteral("Котельная"))) << checked.out.toStdString();
    expectNoControlBytes(checked.out);
    expectNoControlBytes(checked.err);
  }

  // The same journal now sits behind the emulator, so info gets the texts over the line and not
  // from a file.
  ASSERT_TRUE(emulator_.start({QStringLiteral("--journal-file"), journal})) << emulator_.errorText().toStdString();
  const ToolRun info = run({QStringLiteral("info"), QStringLiteral("--device"), emulator_.linkPath()});
  EXPECT_EQ(info.exitCode, ExitDone) << info.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(info.out).contains(QStringLiteral("КТ-4"))) << info.out.toStdString();
  expectNoControlBytes(info.out);
  expectNoControlBytes(info.err);
}

TEST_F(CtltoolHostile, AFileNameWithEscapesIsPrintedWithoutThem) {
  // No such file is made, so the name comes back in the error message, where "owned" shows that it
  // is printed at all.
  const ToolRun missing = run({QStringLiteral("check"), work(QStringLiteral("\x1b]0;owned\x07.zrv"))});
  EXPECT_EQ(missing.exitCode, ExitFileNotWritten);
  EXPECT_TRUE(missing.err.contains("owned")) << missing.err.toStdString();
  expectNoControlBytes(missing.err);
}

// The bytes `program` read through read() and its kind, run to its end
// (/proc/PID/io of the process before it is reaped), and its exit code.
std::pair<qint64, int> bytesReadBy(const QString& program, const QStringList& arguments) {
  std::vector<QByteArray> owned{QFile::encodeName(program)};
  for (const QString& argument : arguments) owned.push_back(QFile::encodeName(argument));
  std::vector<char*> argv;
  // argv borrows the bytes of owned, so owned must outlive the spawn and gets no more elements
  // from here on.
  for (QByteArray& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // The child inherits this process's streams and environment, not environment_. posix_spawn
  // returns the error number itself, so anything but 0 is a failure.
  if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {-1, -1};
  siginfo_t ended{};
  // WNOWAIT leaves the ended child a zombie, which keeps its /proc entry; a plain wait would
  // remove it before the counter is read.
  if (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0) return {-1, -1};
  qint64 read = -1;
  QFile io(QStringLiteral("/proc/%1/io").arg(child));
  if (io.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : io.readAll().split('\n')) {
      // rchar counts bytes that read calls returned, from the page cache too, so a cached file
      // can't hide a full read. For "rchar: 5120" mid(6) cuts the label and trimmed() the space,
      // leaving 5120. Without this line the result stays -1.
      if (line.startsWith("rchar:")) read = line.mid(6).trimmed().toLongLong();
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return {read, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(CtltoolHostile, CheckOfAJournalOfHalfAGigabyteReadsOnlyItsHeader) {
  // A header that declares 65535 records of 8192 bytes, and a data area of
  // that size that takes no disk: the file is sparse.
  zarven::Journal journal = makeJournal("Котельная №2", "КТ-4", 8192, 1);
  constexpr uint16_t kRecords = 65535;
  zarven::writeU16(journal.header.data() + zarven::layout::kRecordCountAt, kRecords);
  zarven::writeU32(journal.header.data() + zarven::layout::kDataLengthAt, uint32_t{8192} * kRecords);
  // Sealing comes after both writes, so it covers the patched count and length.
  zarven::sealHeader(journal.header);
  // The one record built goes, and truncate() below stretches the file over the declared data area
  // without writing it.
  journal.data.clear();
  const QString path = work(QStringLiteral("большой.zrv"));
  writeJournal(path, journal);
  const qint64 size = static_cast<qint64>(journal.header.size()) + qint64{8192} * kRecords;
  ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
  // 65535 * 8192 is 536862720, exactly 512 MiB less 8192, so the data area alone meets this bound.
  ASSERT_GE(size, (512LL << 20) - 8192);

  const auto [bytesRead, exitCode] = bytesReadBy(program(), {QStringLiteral("check"), path});
  EXPECT_EQ(exitCode, ExitDone);
  std::cout << "  check of " << size << " bytes: " << bytesRead << " bytes read in all\n";
  // -1 or 0 would pass the upper bound of 4 MiB below, so a count that couldn't be read has to
  // fail here.
  ASSERT_GT(bytesRead, 0);
  // The header, and what the program and its libraries read to start.
  EXPECT_LT(bytesRead, 4 << 20) << "only the header of the journal is read";
}

TEST_F(CtltoolHostile, AUserWhoIsNotRootReadsTheClockRunAfterRunAndDownloadsBesideOthersFiles) {
  const testsupport::UnprivilegedUser user;
  if (!user.unavailable().isEmpty()) GTEST_SKIP() << user.unavailable().toStdString();
  ASSERT_TRUE(emulator_.start({QStringLiteral("--journal-records"), QStringLiteral("30")}))
      << emulator_.errorText().toStdString();
  ASSERT_TRUE(user.hand(emulator_.readyName()));
  const QString tool = PlaceCtltoolForUser(user);
  ASSERT_FALSE(tool.isEmpty());
  // A temporary folder as /tmp is, where another user's files sit at the
  // staging names.
  const QString shared = user.folder() + QStringLiteral("/tmp");
  ASSERT_TRUE(QDir().mkdir(shared));
  // chmod sets the mode because mkdir's is cut by the umask. The sticky bit lets everyone create
  // files here but keeps the user from deleting or renaming the two that belong to the test's own
  // user.
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
  for (const char* name : {"ctltool.TMP", "ctlaccess.TMP"}) {
    QFile taken(shared + u'/' + QString::fromLatin1(name));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("theirs");
  }

  QProcessEnvironment environment = environment_;
  environment.insert(QStringLiteral("TMPDIR"), shared);
  environment.insert(QStringLiteral("HOME"), user.folder());
  environment.insert(QStringLiteral("ZRVCLNK_INI"), user.folder() + QStringLiteral("/zrvCLNK.ini"));
  // The build tree may be out of the user's reach: its libraries come along.
  environment.insert(QStringLiteral("LD_LIBRARY_PATH"), user.folder());
  const auto runAsUser = [&](const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment);
    user.start(process, tool, arguments + QStringList{QStringLiteral("--device"), emulator_.readyName()});
    EXPECT_TRUE(process.waitForFinished(60000));
    return finished(process);
  };
  // Three runs use one pseudo-terminal, so a state that one run leaves on it would show in the
  // next.
  for (int run = 1; run <= 3; ++run) {
    const ToolRun clock = runAsUser({QStringLiteral("clock")});
    EXPECT_EQ(clock.exitCode, ExitDone) << "run " << run << ": " << clock.err.toStdString();
  }
  const QString saved = user.folder() + QStringLiteral("/journal.zrv");
  const ToolRun journal = runAsUser({QStringLiteral("journal"), QStringLiteral("-o"), saved});
  EXPECT_EQ(journal.exitCode, ExitDone) << journal.err.toStdString();
  EXPECT_GT(QFileInfo(saved).size(), 0);
}

}  // namespace
}  // namespace ctltool
