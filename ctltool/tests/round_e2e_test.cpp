// Servicing rounds as an engineer runs them: the real ctltool with its lines'
// processes, controllers behind ctlemu device servers on TCP.
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "ctltool/tests/ctltool_fixture.h"
#include "ctltool/tests/unprivileged_ctltool.h"

namespace ctltool {
namespace {

// Runs the round command as a separate process against device servers on loopback TCP, and judges
// it by its exit code, its output, its JSON report and the files it leaves. A test starts its
// servers first, because a plan row needs the port a server was given, then writes the plan and
// then runs the round. The plan and the round folder keep their paths within a test, so a second
// round meets what the first one left; that is how skipping and resuming are tested. The servers
// stay in a shared list, so a test can stop them between two rounds and start others in their
// place.
class RoundTest : public CtltoolTest {
 protected:
  // A device server with its controller serving `journal`; its HOST:PORT.
  QString startServer(const QByteArray& journal, const QStringList& more = {}) {
    // The number is the count of servers started so far, stopped ones included: the first serves
    // journal-0.bin, the second journal-1.bin. A server started for a later round therefore never
    // overwrites the file of an earlier one.
    const QString file = served_.filePath(QStringLiteral("journal-%1.bin").arg(servers_.size()));
    writeFile(file, journal);
    auto server = std::make_unique<testsupport::EmulatorProcess>();
    // Port 0 lets the system pick a free port, so servers can run side by side; the real one is
    // known once the server is ready, from readyName(). EXPECT and not ASSERT, since ASSERT
    // returns without a value and this method must return a string.
    EXPECT_TRUE(server->start(QStringList{QStringLiteral("--tcp-listen"), QStringLiteral("127.0.0.1:0"),
                                          QStringLiteral("--journal-file"), file} +
                              more))
        << server->errorText().toStdString();
    servers_.push_back(std::move(server));
    return servers_.back()->readyName();
  }

  void writePlan(const QStringList& rows) {
    writeFile(plan(), (QStringList{QStringLiteral("name,line,net,tasks")} + rows).join(u'\n').toUtf8() + '\n');
  }

  QString plan() const { return output(QStringLiteral("plan.csv")); }
  QString folder() const { return output(QStringLiteral("round")); }
  QString file(const QString& name, const QString& task) const { return folder() + u'/' + name + u'/' + task; }

  // Waits for the tool to end, so files and report can be read as soon as it returns. A test that
  // must act in the middle of a round starts the process itself.
  ToolRun round(const QStringList& more = {}) {
    return runPlain(QStringList{QStringLiteral("round"), plan(), QStringLiteral("-o"), folder()} + more);
  }

  // The report's lines by "name task".
  std::map<QString, QJsonObject> report(const QString& path) const {
    std::map<QString, QJsonObject> lines;
    // The newline that ends the last line leaves an empty piece after the split, which is passed
    // over.
    for (const QByteArray& line : readFile(path).split('\n')) {
      if (line.isEmpty()) continue;
      // A line that is not a JSON object gives an empty object here, not an error, so the check
      // for emptiness is what catches broken JSON.
      const QJsonObject fields = QJsonDocument::fromJson(line).object();
      EXPECT_FALSE(fields.isEmpty()) << line.toStdString();
      // A second line for the same name and task would replace the first. A size of 16 in the
      // tests thus means 16 different tasks, not just 16 lines.
      lines[fields.value(QStringLiteral("name")).toString() + u' ' + fields.value(QStringLiteral("task")).toString()] =
          fields;
    }
    return lines;
  }

  static QString status(const QJsonObject& fields) { return fields.value(QStringLiteral("status")).toString(); }

  // Held by pointer, so a server's process object stays where it is when the list grows. Stopped
  // servers keep their place, which keeps the journal numbering going.
  std::vector<std::unique_ptr<testsupport::EmulatorProcess>> servers_;
  QTemporaryDir served_;
};

// Eight controllers: two share a line (network numbers 33 and 34 on one
// device server), the others have one each.
TEST_F(RoundTest, EightControllersOnFourJobsGiveByteExactFilesAndSixteenDoneTasks) {
  std::vector<QByteArray> journals;
  QStringList rows;
  qsizetype headerSize = 0;
  for (uint32_t server = 0; server < 7; ++server) {
    // The argument differs from server to server, from 400 for the first to 400 + 97 * 6 = 982 for
    // the last, so that a journal filed under the wrong controller shows up in the byte
    // comparison.
    journals.push_back(makeJournal(400 + 97 * server, &headerSize));
    const QStringList nets = server == 0 ? QStringList{QStringLiteral("--net"), QStringLiteral("33"),
                                                       QStringLiteral("--net"), QStringLiteral("34")}
                                         : QStringList{};
    const QString address = startServer(journals.back(), nets);
    rows << QStringLiteral("k%1,tcp:%2,33,journal clock").arg(server + 1).arg(address);
    // k0 has the address of k1 and differs by network number, so two rows need the same line while
    // four jobs run. Its tasks are in the opposite order, so the journal is not the first task in
    // every row.
    if (server == 0) rows << QStringLiteral("k0,tcp:%1,34,clock journal").arg(address);
  }
  writePlan(rows);
  const QString reportFile = output(QStringLiteral("report.jsonl"));
  const ToolRun run = round({QStringLiteral("--jobs"), QStringLiteral("4"), QStringLiteral("--report"), reportFile});
  ASSERT_EQ(run.exitCode, ExitDone) << run.err.toStdString() << run.out.toStdString();

  const auto lines = report(reportFile);
  // Seven servers give eight rows, because the first has two, and each row has two tasks: 8 * 2 =
  // 16.
  ASSERT_EQ(lines.size(), 16u);
  for (const auto& [task, fields] : lines) {
    EXPECT_EQ(status(fields), QStringLiteral("done")) << task.toStdString();
    // The default of -1 makes a missing field fail; with a plain toInt() it would read as 0 and
    // pass for success. The seconds below are guarded the same way.
    EXPECT_EQ(fields.value(QStringLiteral("exitCode")).toInt(-1), 0) << task.toStdString();
    EXPECT_TRUE(fields.value(QStringLiteral("error")).toString().isEmpty()) << task.toStdString();
    EXPECT_GE(fields.value(QStringLiteral("seconds")).toDouble(-1), 0.0);
    EXPECT_EQ(fields.value(QStringLiteral("bytes")).toInteger(),
              QFileInfo(fields.value(QStringLiteral("file")).toString()).size());
  }
  for (std::size_t server = 0; server < 7; ++server) {
    const QString name = QStringLiteral("k%1").arg(server + 1);
    EXPECT_EQ(readFile(file(name, QStringLiteral("journal.dat"))), journals[server]) << name.toStdString();
    const QJsonObject clock = QJsonDocument::fromJson(readFile(file(name, QStringLiteral("clock.json")))).object();
    EXPECT_EQ(clock.value(QStringLiteral("command")).toString(), QStringLiteral("clock")) << name.toStdString();
    EXPECT_TRUE(clock.value(QStringLiteral("time")).isString()) << name.toStdString();
  }
  // k0 is read through the first server, so its journal must be the same as k1's.
  EXPECT_EQ(readFile(file(QStringLiteral("k0"), QStringLiteral("journal.dat"))), journals[0]);
  EXPECT_TRUE(run.out.endsWith(
      QStringLiteral("16 tasks: 16 done, 0 skipped as done before, 0 failed, 0 stopped, 0 not started; exit code 0\n")))
      << run.out.toStdString();
  // Empty pieces are dropped, which leaves 1 header + 16 tasks + 1 line of totals = 18. The status
  // is the third word of a row; splitting on runs of spaces makes the check independent of column
  // widths.
  const QStringList table = run.out.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(table.size(), 18) << "a header, a row per task and the totals";
  for (qsizetype row = 1; row <= 16; ++row) {
    EXPECT_EQ(table[row].split(u' ', Qt::SkipEmptyParts).value(2), QStringLiteral("done")) << table[row].toStdString();
  }
  // Nothing but the files of the tasks, their records and the clock's
  // visits: no partial file, no temporary.
  EXPECT_EQ(QDir(folder() + QStringLiteral("/k1")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("clock.json"), QStringLiteral("clock.json.done"), QStringLiteral("clock.jsonl"),
                         QStringLiteral("journal.dat"), QStringLiteral("journal.dat.done")}));
}

// One line is cut in the middle of a journal. The other fifteen tasks must not suffer from it, and
// the second round must finish that one journal from the bytes already kept.
TEST_F(RoundTest, ACutLineFailsAloneAndTheNextRoundDoesOnlyWhatIsLeft) {
  std::vector<QByteArray> journals;
  QStringList rows;
  qsizetype headerSize = 0;
  // An index into rows and journals; names count from 1, so index 4 is the controller k5.
  constexpr std::size_t kCut = 4;
  for (uint32_t server = 0; server < 8; ++server) {
    journals.push_back(makeJournal(2000 + 50 * server, &headerSize));
    // About twenty portions in, the line of k5 is cut.
    const QStringList cut = server == kCut ? QStringList{QStringLiteral("--cut-after-bytes"), QStringLiteral("350")}
                                           : QStringList{};
    // info, not clock: a clock is read again by every round, as a new visit.
    rows << QStringLiteral("k%1,tcp:%2,33,info journal").arg(server + 1).arg(startServer(journals.back(), cut));
  }
  writePlan(rows);
  const QString firstReport = output(QStringLiteral("first.jsonl"));
  const ToolRun first = round({QStringLiteral("--jobs"), QStringLiteral("4"), QStringLiteral("--report"), firstReport});
  // One failed task is enough to decide the exit code of the whole round, though fifteen tasks are
  // done.
  EXPECT_EQ(first.exitCode, ExitNoAnswer) << first.err.toStdString() << first.out.toStdString();
  const auto firstLines = report(firstReport);
  ASSERT_EQ(firstLines.size(), 16u);
  for (const auto& [task, fields] : firstLines) {
    // The info task of k5 must still be done: it stands before journal in the row and is through
    // before the 350 bytes are used up.
    const bool cutJournal = task == QStringLiteral("k5 journal");
    EXPECT_EQ(status(fields), cutJournal ? QStringLiteral("failed") : QStringLiteral("done")) << task.toStdString();
  }
  const QJsonObject cut = firstLines.at(QStringLiteral("k5 journal"));
  EXPECT_EQ(cut.value(QStringLiteral("exitCode")).toInt(), ExitNoAnswer);
  EXPECT_TRUE(cut.value(QStringLiteral("error")).toString().contains(QStringLiteral("line lost")))
      << cut.value(QStringLiteral("error")).toString().toStdString();
  const QString journal = file(QStringLiteral("k5"), QStringLiteral("journal.dat"));
  // An unfinished journal must not appear under its final name, where it could be mistaken for a
  // whole one; its bytes wait in the .partial file.
  EXPECT_FALSE(QFileInfo::exists(journal));
  // Measured now because the second round removes the partial file. The size is compared later
  // with the resumedFrom that round reports.
  const qsizetype kept = QFileInfo(journal + QStringLiteral(".partial")).size();
  EXPECT_GT(kept, 0);

  // The line is back on another port; every other server is gone, so a
  // round that redid anything else would fail.
  for (auto& server : servers_) server->stop();
  // Started after the loop that stops the servers, or it would be stopped with them. It serves the
  // same journal, so the kept bytes still fit, and the other seven rows keep addresses where
  // nothing answers any more. The address of k5 has changed, so resuming must not depend on it.
  rows[kCut] = QStringLiteral("k5,tcp:%1,33,info journal").arg(startServer(journals[kCut]));
  writePlan(rows);
  const QString secondReport = output(QStringLiteral("second.jsonl"));
  const ToolRun second = round({QStringLiteral("--jobs"), QStringLiteral("4"), QStringLiteral("--report"), secondReport,
                                QStringLiteral("--json")});
  ASSERT_EQ(second.exitCode, ExitDone) << second.err.toStdString() << second.out.toStdString();
  const auto secondLines = report(secondReport);
  ASSERT_EQ(secondLines.size(), 16u);
  for (const auto& [task, fields] : secondLines) {
    // The info of k5 counts as skipped too: what is done is remembered by task, not by controller.
    EXPECT_EQ(status(fields), task == QStringLiteral("k5 journal") ? QStringLiteral("done") : QStringLiteral("skipped"))
        << task.toStdString();
  }
  // Byte-exact files alone would not tell a resumed journal from one read again from the start;
  // this number does.
  EXPECT_EQ(secondLines.at(QStringLiteral("k5 journal")).value(QStringLiteral("resumedFrom")).toInteger(), kept);
  EXPECT_EQ(second.out.count(u'\n'), 16) << "--json: the report's lines on standard output";
  for (std::size_t server = 0; server < 8; ++server) {
    const QString name = QStringLiteral("k%1").arg(server + 1);
    EXPECT_EQ(readFile(file(name, QStringLiteral("journal.dat"))), journals[server]) << name.toStdString();
  }
  // Once the journal is whole, both the partial bytes and the JSON file beside them must be gone.
  EXPECT_FALSE(QFileInfo::exists(journal + QStringLiteral(".partial")));
  EXPECT_FALSE(QFileInfo::exists(journal + QStringLiteral(".partial.json")));
}

TEST_F(RoundTest, ABadPlanRunsNothingAndNamesEachProblemWithItsLine) {
  qsizetype headerSize = 0;
  const QString address = startServer(makeJournal(20, &headerSize));
  writePlan({QStringLiteral("k1,tcp:%1,33,journal").arg(address), QStringLiteral("k1,tcp:%1,34,clock").arg(address),
             QStringLiteral("k3,tcp:nowhere,33,clock"), QStringLiteral("k4,tcp:%1,35,erase").arg(address)});
  const QString reportFile = output(QStringLiteral("report.jsonl"));
  const ToolRun run = round({QStringLiteral("--report"), reportFile});
  EXPECT_EQ(run.exitCode, ExitBadUsage);
  for (const char* problem : {": line 3: name \"k1\" is line 2's already", ": line 4: bad line \"tcp:nowhere\"",
                              ": line 5: unknown task \"erase\""}) {
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(problem))) << problem << "\n" << run.err.toStdString();
  }
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  EXPECT_FALSE(QFileInfo::exists(folder()));
  EXPECT_FALSE(QFileInfo::exists(reportFile));

  writeFile(plan(), "name,line,net,tasks,speed\n");
  const ToolRun column = round();
  EXPECT_EQ(column.exitCode, ExitBadUsage);
  EXPECT_TRUE(column.err.contains(QStringLiteral(": line 1: unknown column \"speed\""))) << column.err.toStdString();
}

TEST_F(RoundTest, CtrlCStopsTheRoundKeepingWhatCameAndTheNextRoundGoesOn) {
  qsizetype headerSize = 0;
  // At 9600 baud each journal takes about thirty seconds.
  const QByteArray first = makeJournal(1200, &headerSize);
  const QByteArray second = makeJournal(1300, &headerSize);
  const QStringList slow{QStringLiteral("--baud"), QStringLiteral("9600")};
  // Both servers are slow, so there is time to interrupt while the two journals are still being
  // read.
  writePlan({QStringLiteral("a,tcp:%1,33,journal").arg(startServer(first, slow)),
             QStringLiteral("b,tcp:%1,33,journal").arg(startServer(second, slow))});
  const QString reportFile = output(QStringLiteral("report.jsonl"));
  QProcess process;
  // Started without waiting, unlike round(), because the signal has to arrive while the round is
  // at work.
  start(process, {QStringLiteral("round"), plan(), QStringLiteral("-o"), folder(), QStringLiteral("--report"), reportFile});
  // Both lines are reading.
  const bool reading = waitUntil(
      [this] {
        // QFileInfo gives size 0 for a file that does not exist, so this covers both a partial
        // file not yet made and one still empty. Both must have grown, or the sizes kept after the
        // stop could be 0.
        return QFileInfo(file(QStringLiteral("a"), QStringLiteral("journal.dat.partial"))).size() > 0 &&
               QFileInfo(file(QStringLiteral("b"), QStringLiteral("journal.dat.partial"))).size() > 0;
      },
      process);
  ASSERT_TRUE(reading) << finished(process).err.toStdString();
  // The round alone hears it; it stops its lines' processes as Ctrl+C does.
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  // Ten seconds is well below the thirty a journal takes at this speed, so a round that ignored
  // the signal and read on to the end would not pass.
  ASSERT_TRUE(process.waitForFinished(10000));
  const ToolRun stopped = finished(process);
  EXPECT_EQ(stopped.exitCode, ExitInterrupted) << stopped.err.toStdString();
  std::map<QString, qsizetype> kept;
  for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
    // Read after the process has ended, when nothing more is added, so the size can be compared
    // exactly with the report and with the next round's resumedFrom.
    kept[name] = QFileInfo(file(name, QStringLiteral("journal.dat.partial"))).size();
    EXPECT_GT(kept[name], 0) << name.toStdString();
  }
  for (const auto& [task, fields] : report(reportFile)) {
    EXPECT_EQ(status(fields), QStringLiteral("stopped")) << task.toStdString();
    EXPECT_EQ(fields.value(QStringLiteral("exitCode")).toInt(), ExitInterrupted) << task.toStdString();
    // The part of the key before the space is the controller's name: "a journal" gives "a".
    EXPECT_EQ(fields.value(QStringLiteral("kept")).toInteger(), kept[task.section(u' ', 0, 0)]) << task.toStdString();
  }
  // 130 is the usual shell value for an end by SIGINT, 128 + 2. A stopped task is counted apart
  // from a failed one and from one not started.
  EXPECT_TRUE(stopped.out.contains(QStringLiteral("2 tasks: 0 done, 0 skipped as done before, 0 failed, 2 stopped, 0 "
                                                  "not started; exit code 130")))
      << stopped.out.toStdString();

  for (auto& server : servers_) server->stop();
  // The same journals from servers without the slow speed, so the rest of the reading is quick.
  // The new addresses again must not prevent resuming.
  writePlan({QStringLiteral("a,tcp:%1,33,journal").arg(startServer(first)),
             QStringLiteral("b,tcp:%1,33,journal").arg(startServer(second))});
  const ToolRun again = round({QStringLiteral("--report"), reportFile});
  ASSERT_EQ(again.exitCode, ExitDone) << again.err.toStdString();
  const auto lines = report(reportFile);
  EXPECT_EQ(lines.at(QStringLiteral("a journal")).value(QStringLiteral("resumedFrom")).toInteger(), kept["a"]);
  EXPECT_EQ(lines.at(QStringLiteral("b journal")).value(QStringLiteral("resumedFrom")).toInteger(), kept["b"]);
  EXPECT_EQ(readFile(file(QStringLiteral("a"), QStringLiteral("journal.dat"))), first);
  EXPECT_EQ(readFile(file(QStringLiteral("b"), QStringLiteral("journal.dat"))), second);
}

// Plan, tool and round folder all lie in the user's own folder, and the process is started as that
// user. This shows that neither a first round nor its resumption needs root's rights.
TEST_F(RoundTest, AUserWhoIsNotRootRunsARoundAndItsResumption) {
  const testsupport::UnprivilegedUser user;
  if (!user.unavailable().isEmpty()) GTEST_SKIP() << user.unavailable().toStdString();
  const QString tool = PlaceCtltoolForUser(user);
  ASSERT_FALSE(tool.isEmpty());
  qsizetype headerSize = 0;
  const QByteArray journal = makeJournal(2000, &headerSize);
  const QString planFile = user.folder() + QStringLiteral("/plan.csv");
  const QString roundFolder = user.folder() + QStringLiteral("/round");
  auto runAsUser = [&](const QString& address) {
    // Written anew for each run, because the second server has another port. The test process
    // writes the file, and the mode set next lets the user read it whatever the umask was.
    writeFile(planFile, QStringLiteral("name,line,net,tasks\nk1,tcp:%1,33,journal power\n").arg(address).toUtf8());
    ::chmod(QFile::encodeName(planFile).constData(), 0644);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited environment may point at places this user cannot use. Home, temporary files,
    // the ini file and the library search path are therefore all set to the user's folder.
    environment.insert(QStringLiteral("HOME"), user.folder());
    environment.insert(QStringLiteral("TMPDIR"), user.folder());
    environment.insert(QStringLiteral("ZRVCLNK_INI"), user.folder() + QStringLiteral("/zrvCLNK.ini"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), user.folder());
    QProcess process;
    process.setProcessEnvironment(environment);
    user.start(process, tool, {QStringLiteral("round"), planFile, QStringLiteral("-o"), roundFolder});
    EXPECT_TRUE(process.waitForFinished(60000));
    return finished(process);
  };
  const ToolRun cut = runAsUser(startServer(journal, {QStringLiteral("--cut-after-bytes"), QStringLiteral("300")}));
  // Here power comes after the journal, so the cut leaves a task still to run, and the round ends
  // with a different code from the test where the journal was the last task.
  EXPECT_EQ(cut.exitCode, ExitLinkNotOpened) << cut.err.toStdString() << cut.out.toStdString();
  EXPECT_GT(QFileInfo(roundFolder + QStringLiteral("/k1/journal.dat.partial")).size(), 0);
  EXPECT_TRUE(QFileInfo::exists(roundFolder + QStringLiteral("/k1/journal.dat.partial.json")));
  // Owner 0 is root. The check makes sense only where the process was really started as another
  // user.
  if (user.dropsPrivileges()) {
    EXPECT_NE(QFileInfo(roundFolder + QStringLiteral("/k1/journal.dat.partial")).ownerId(), 0u) << "the user's own";
  }
  const ToolRun resumed = runAsUser(startServer(journal));
  EXPECT_EQ(resumed.exitCode, ExitDone) << resumed.err.toStdString() << resumed.out.toStdString();
  // The second server serves the same bytes without a cut, so the joined file must equal the
  // journal, with no gap or overlap where the reading was resumed.
  EXPECT_EQ(readFile(roundFolder + QStringLiteral("/k1/journal.dat")), journal);
  EXPECT_TRUE(QFileInfo::exists(roundFolder + QStringLiteral("/k1/power.json")));
}

// What another user, or anything else, put where the round writes: DIR made
// by another user, a link at a controller's folder, a file at a task's name
// that no round of this user's vouched for. The first two stop the round
// before anything runs, and nothing is written where the link leads; the
// third is read anew and replaced.
TEST_F(RoundTest, PlantedFoldersAreRefusedAndAPlantedFileIsNotTakenForDone) {
  qsizetype headerSize = 0;
  const QByteArray journal = makeJournal(300, &headerSize);
  writePlan({QStringLiteral("boiler-1,tcp:%1,33,journal").arg(startServer(journal)),
             QStringLiteral("boiler-2,tcp:%1,33,journal").arg(startServer(journal))});
  const QString elsewhere = output(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));

  // A link at boiler-1.
  ASSERT_TRUE(QDir().mkpath(folder()));
  ASSERT_TRUE(QFile::link(elsewhere, folder() + QStringLiteral("/boiler-1")));
  const ToolRun linked = round();
  EXPECT_EQ(linked.exitCode, ExitFileNotWritten) << linked.err.toStdString();
  EXPECT_TRUE(linked.err.contains(QStringLiteral("boiler-1 is a symbolic link"))) << linked.err.toStdString();
  EXPECT_TRUE(linked.err.contains(QStringLiteral("nothing was run"))) << linked.err.toStdString();
  // The link leads here, so a round that followed it would have left files in this folder.
  EXPECT_TRUE(QDir(elsewhere).isEmpty());
  // Removes the link itself, not the folder it leads to, and so clears the way for the next case.
  ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("/boiler-1")));

  // A folder others may write.
  ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/boiler-2")));
  // Set with chmod because the umask would take the write bits away from a newly made folder. The
  // mode goes back to 0755 afterwards, or the later rounds would be refused as well.
  ASSERT_EQ(::chmod(QFile::encodeName(folder() + QStringLiteral("/boiler-2")).constData(), 0777), 0);
  const ToolRun open = round();
  EXPECT_EQ(open.exitCode, ExitFileNotWritten) << open.err.toStdString();
  EXPECT_TRUE(open.err.contains(QStringLiteral("or one others may write"))) << open.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("boiler-2"), QStringLiteral("journal.dat"))));
  ASSERT_EQ(::chmod(QFile::encodeName(folder() + QStringLiteral("/boiler-2")).constData(), 0755), 0);

  // A file no round vouched for, and one changed after its round.
  writeFile(file(QStringLiteral("boiler-2"), QStringLiteral("journal.dat")), "FAKE");
  ASSERT_EQ(round().exitCode, ExitDone);
  EXPECT_EQ(readFile(file(QStringLiteral("boiler-1"), QStringLiteral("journal.dat"))), journal);
  EXPECT_EQ(readFile(file(QStringLiteral("boiler-2"), QStringLiteral("journal.dat"))), journal);
  QFile changed(file(QStringLiteral("boiler-1"), QStringLiteral("journal.dat")));
  ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
  // Overwrites one byte, the sixth after the header. ReadWrite does not truncate, so the file
  // keeps its length and a look at its size would not reveal the change.
  changed.seek(headerSize + 5);
  changed.write("x");
  changed.close();
  const QString reportFile = output(QStringLiteral("report.jsonl"));
  ASSERT_EQ(round({QStringLiteral("--report"), reportFile}).exitCode, ExitDone);
  const auto lines = report(reportFile);
  EXPECT_EQ(status(lines.at(QStringLiteral("boiler-1 journal"))), QStringLiteral("done"));
  // This journal was read anew by the round before and not touched since, so it is now skipped.
  // Only the changed file is read again.
  EXPECT_EQ(status(lines.at(QStringLiteral("boiler-2 journal"))), QStringLiteral("skipped"));
  EXPECT_EQ(readFile(file(QStringLiteral("boiler-1"), QStringLiteral("journal.dat"))), journal);
}

// In a shared folder another user made DIR first: the round refuses it.
TEST_F(RoundTest, ARoundFolderAnotherUserMadeIsRefused) {
  const testsupport::UnprivilegedUser user;
  if (!user.unavailable().isEmpty()) GTEST_SKIP() << user.unavailable().toStdString();
  // If the helper process ran under the test's own user, the folder would not be another user's
  // and there would be nothing to refuse.
  if (!user.dropsPrivileges()) GTEST_SKIP() << "needs a second user: run as root";
  qsizetype headerSize = 0;
  writePlan({QStringLiteral("boiler-1,tcp:%1,33,journal").arg(startServer(makeJournal(100, &headerSize)))});
  const QString shared = user.folder() + QStringLiteral("/shared");
  const QString planted = shared + QStringLiteral("/round");
  QProcess plant;
  // The outer folder has mode 1777, as a shared temporary folder has. The inner one is open to
  // everyone, so writing there would succeed and the refusal has to come from the round's own
  // check. With && the exit code covers both commands.
  user.start(plant, QStringLiteral("/bin/sh"),
             {QStringLiteral("-c"), QStringLiteral("mkdir -m 1777 '%1' && mkdir -m 0777 '%2'").arg(shared, planted)});
  ASSERT_TRUE(plant.waitForFinished(30000));
  ASSERT_EQ(plant.exitCode(), 0) << plant.readAllStandardError().toStdString();
  const ToolRun refused = runPlain({QStringLiteral("round"), plan(), QStringLiteral("-o"), planted});
  EXPECT_EQ(refused.exitCode, ExitFileNotWritten) << refused.err.toStdString();
  // The folder is open to others as well, but the message must name the owner as the reason.
  EXPECT_TRUE(refused.err.contains(QStringLiteral("is another user's folder"))) << refused.err.toStdString();
  EXPECT_TRUE(QDir(planted).isEmpty());
}

}  // namespace
}  // namespace ctltool
