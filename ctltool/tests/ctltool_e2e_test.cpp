// ctltool as a script meets it: the real binary beside the real zrvCLNK.so in
// a program folder of its own, COM2 mapped by --device to ctlemu on a
// pseudo-terminal.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <bit>
#include <csignal>

#include "ctlaccess/services/clock.h"
#include "ctlaccess/services/controller_info.h"
#include "ctlaccess/services/power.h"
#include "ctltool/tests/ctltool_fixture.h"
#include "link/variable_read.h"
#include "tests/support/emulator_process.h"
#include "zarven/journal_generator.h"

namespace ctltool {
namespace {

// One controller serves four downloads in a row, so the plain, head-only, progress and statistics
// runs are all compared with the same known bytes.
TEST_F(CtltoolTest, JournalIsSavedByteForByte) {
  // makeJournal reports where the header ends. The head-only comparison and the request count
  // below both depend on that boundary.
  qsizetype headerSize = 0;
  const QByteArray journal = makeJournal(300, &headerSize);
  const QString served = emulator_.temporaryPath(QStringLiteral("journal.bin"));
  writeFile(served, journal);
  startController({QStringLiteral("--journal-file"), served});

  const ToolRun whole = run({QStringLiteral("journal"), QStringLiteral("-o"), output(QStringLiteral("j.zrv"))});
  EXPECT_EQ(whole.exitCode, ExitDone) << whole.err.toStdString();
  EXPECT_EQ(readFile(output(QStringLiteral("j.zrv"))), journal);
  // Standard output holds one line, the path and the size separated by a tab, so a script can
  // split it without meeting any other text.
  EXPECT_EQ(whole.out, QStringLiteral("%1\t%2\n").arg(output(QStringLiteral("j.zrv"))).arg(journal.size()));
  EXPECT_TRUE(whole.err.isEmpty()) << "no progress without a terminal: " << whole.err.toStdString();

  // The head-only file must equal the first headerSize bytes exactly, which shows that the read
  // stops at the boundary and does not round up to a whole portion.
  const ToolRun head = run({QStringLiteral("journal"), QStringLiteral("--head-only"), QStringLiteral("-o"),
                        output(QStringLiteral("h.zrv"))});
  EXPECT_EQ(head.exitCode, ExitDone) << head.err.toStdString();
  EXPECT_EQ(readFile(output(QStringLiteral("h.zrv"))), journal.left(headerSize));

  // Standard error is no terminal here, so the progress bar has to be asked for. Drawing it must
  // not change the saved bytes.
  const ToolRun shown = run({QStringLiteral("journal"), QStringLiteral("--progress"), QStringLiteral("-o"),
                             output(QStringLiteral("p.zrv"))});
  EXPECT_EQ(shown.exitCode, ExitDone) << shown.err.toStdString();
  EXPECT_TRUE(shown.err.contains(QStringLiteral("] 100% "))) << shown.err.toStdString();
  EXPECT_EQ(readFile(output(QStringLiteral("p.zrv"))), journal);

  const ToolRun counted = run({QStringLiteral("journal"), QStringLiteral("--stats"), QStringLiteral("-o"),
                               output(QStringLiteral("s.zrv"))});
  EXPECT_EQ(counted.exitCode, ExitDone) << counted.err.toStdString();
  // Two size requests and the portions of 1024 bytes, every one answered.
  const qsizetype requests = 2 + (headerSize + 1023) / 1024 + (journal.size() - headerSize + 1023) / 1024;
  // The header and the records are read separately, so each is rounded up to whole portions by
  // itself: 7200 bytes would take (7200 + 1023) / 1024 = 8. Requests and answers must agree
  // because this line loses nothing; a single repeat would raise the first number and fail the
  // test.
  EXPECT_TRUE(counted.err.startsWith(QStringLiteral("COM2: %1 requests, %1 answers, ").arg(requests)))
      << counted.err.toStdString();
  EXPECT_TRUE(counted.err.contains(QStringLiteral("bytes received"))) << counted.err.toStdString();

  // The saved journal passes the offline check, which summarises it as the
  // information tab does; a file that is no journal fails it.
  const ToolRun check = runPlain({QStringLiteral("check"), output(QStringLiteral("j.zrv"))});
  EXPECT_EQ(check.exitCode, ExitDone) << check.err.toStdString();
  EXPECT_TRUE(check.out.startsWith(QStringLiteral("КТ-4 вер. 2.17\n"))) << check.out.toStdString();
  EXPECT_TRUE(check.out.contains(QStringLiteral("Котельная №2"))) << check.out.toStdString();
  // 200 equal bytes can be read as a file but not as a journal, so the failure comes from the
  // content. The exact code is left open; a message on standard error is required.
  writeFile(output(QStringLiteral("bad.zrv")), QByteArray(200, 'x'));
  const ToolRun bad = runPlain({QStringLiteral("check"), output(QStringLiteral("bad.zrv"))});
  EXPECT_NE(bad.exitCode, ExitDone);
  EXPECT_FALSE(bad.err.isEmpty());
}

TEST_F(CtltoolTest, RoundsOnTwoLinesRunSideBySide) {
  startController({QStringLiteral("--journal-records"), QStringLiteral("400")});
  // The second emulator is local to the test, with its own pseudo-terminal, so neither run can
  // hold the other's line. Different record counts, 400 and 700, make mixed-up data visible.
  testsupport::EmulatorProcess second;
  ASSERT_TRUE(second.start({QStringLiteral("--journal-records"), QStringLiteral("700")})) << second.errorText().toStdString();
  QProcess first;
  QProcess other;
  // Both processes are started before either is waited for. Waiting after the first start would
  // run them one after the other and test nothing about sharing the staging folder.
  start(first, {QStringLiteral("journal"), QStringLiteral("-o"), output(QStringLiteral("a.zrv")), QStringLiteral("--device"),
                emulator_.linkPath()});
  start(other, {QStringLiteral("journal"), QStringLiteral("-o"), output(QStringLiteral("b.zrv")), QStringLiteral("--port"),
                QStringLiteral("COM3"), QStringLiteral("--device"), second.linkPath()});
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(other.waitForFinished(60000));
  EXPECT_EQ(finished(first).exitCode, ExitDone);
  EXPECT_EQ(finished(other).exitCode, ExitDone);
  // The leading space and the line end keep the count from matching inside a longer number, such
  // as 1400. Exactly one line of the summary may end so.
  EXPECT_EQ(runPlain({QStringLiteral("check"), output(QStringLiteral("a.zrv"))}).out.count(QStringLiteral(" 400\n")), 1);
  EXPECT_EQ(runPlain({QStringLiteral("check"), output(QStringLiteral("b.zrv"))}).out.count(QStringLiteral(" 700\n")), 1);
  EXPECT_TRUE(QDir(staging_.path()).isEmpty()) << "no staging folder or file is left";
}

TEST_F(CtltoolTest, ExistingTargetIsReplacedOnlyWithForce) {
  startController({QStringLiteral("--journal-records"), QStringLiteral("20")});
  const QString target = output(QStringLiteral("j.zrv"));
  // The old content is four bytes long, which is why a size above 4 later shows that it was
  // replaced. After the refusal it must still read "keep".
  writeFile(target, "keep");
  const ToolRun refused = run({QStringLiteral("journal"), QStringLiteral("-o"), target});
  EXPECT_EQ(refused.exitCode, ExitFileNotWritten);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("--force")));
  EXPECT_EQ(readFile(target), QByteArray("keep"));

  const ToolRun forced = run({QStringLiteral("journal"), QStringLiteral("-o"), target, QStringLiteral("--force")});
  EXPECT_EQ(forced.exitCode, ExitDone) << forced.err.toStdString();
  EXPECT_GT(readFile(target).size(), 4);
  // Listing the folder shows that the replacement left no second file beside the target.
  EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("j.zrv")});
}

TEST_F(CtltoolTest, OddFlashSizeIsReadOnlyWhenAnswered) {
  QByteArray flash(1000, '\0');
  // The product alone repeats every 256 bytes. The shifted index breaks that repetition, so data
  // stored at a wrong offset would not match by chance.
  for (qsizetype i = 0; i < flash.size(); ++i) flash[i] = static_cast<char>((i * 131) ^ (i >> 3));
  const QString served = emulator_.temporaryPath(QStringLiteral("flash.bin"));
  writeFile(served, flash);
  startController({QStringLiteral("--flash-file"), served});

  // With nobody to ask, a size of 1000 bytes is a question without an answer. The run ends with
  // its own exit code, names the option that answers it, and creates no file.
  const ToolRun unanswered = run({QStringLiteral("flash"), QStringLiteral("-o"), output(QStringLiteral("f.bin"))});
  EXPECT_EQ(unanswered.exitCode, ExitQuestionUnanswered);
  EXPECT_TRUE(unanswered.err.contains(QStringLiteral("--odd-size"))) << unanswered.err.toStdString();
  EXPECT_TRUE(outputFiles().isEmpty());

  // Answering "reported" takes the controller's 1000 bytes as the true size, so the file must
  // equal the served image with no padding.
  const ToolRun reported = run({QStringLiteral("flash"), QStringLiteral("-o"), output(QStringLiteral("f.bin")),
                            QStringLiteral("--odd-size"), QStringLiteral("reported")});
  EXPECT_EQ(reported.exitCode, ExitDone) << reported.err.toStdString();
  EXPECT_EQ(readFile(output(QStringLiteral("f.bin"))), flash);
}

TEST_F(CtltoolTest, ClockSetIsReadBack) {
  startController({});
  // The two commands are separate processes, so the second can learn the time only from the
  // emulator, which keeps it between the connections.
  const ToolRun set = run({QStringLiteral("clock"), QStringLiteral("--set"), QStringLiteral("2030-05-06 07:08:09")});
  EXPECT_EQ(set.exitCode, ExitDone) << set.err.toStdString();
  const ToolRun read = run({QStringLiteral("clock")});
  EXPECT_EQ(read.exitCode, ExitDone) << read.err.toStdString();
  // The clock runs on after it is set. Matching as far as "07:0" accepts both 07:08 and 07:09,
  // which leaves almost two minutes for the second run to start.
  EXPECT_TRUE(read.out.startsWith(QStringLiteral("6.5.2030 (1-Понедельник),  07:0"))) << read.out.toStdString();
}

TEST_F(CtltoolTest, ShowsWhatTheWindowShows) {
  // 230.5, 50 and 35.25 are exact in binary floating point, so they reach the printed text without
  // a rounding difference.
  startController({QStringLiteral("--power"), QStringLiteral("230.5,50,35.25")});
  const ToolRun power = run({QStringLiteral("power")});
  EXPECT_EQ(power.exitCode, ExitDone) << power.err.toStdString();
  // The expected text comes from the formatter in the shared services, so the command line is held
  // to that wording without a second copy of it here.
  EXPECT_EQ(power.out, ctlaccess::FormatPowerReadings({230.5F, 50.0F, 35.25F}) + u'\n');

  const ToolRun info = run({QStringLiteral("info")});
  EXPECT_EQ(info.exitCode, ExitDone) << info.err.toStdString();
  const QStringList lines = info.out.split(u'\n');
  // An assertion that ends the test, because the lines are indexed next and a short output would
  // otherwise be read past its end.
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], ctlaccess::HandlerVersionText(ctlaccess::HandlerVersion{{2, 1, 0, 7}, 2024, 3, 15}));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("ZRV-EMU 1.0"))) << lines[1].toStdString();

  // 1000 records one minute apart from 01.01.2024 00:00:00.000.
  const ToolRun last = run({QStringLiteral("find"), QStringLiteral("last")});
  EXPECT_EQ(last.exitCode, ExitDone) << last.err.toStdString();
  EXPECT_TRUE(last.out.endsWith(QStringLiteral(" ->[Ok]-> 01.01.2024,  16:39:00,000\n"))) << last.out.toStdString();
  // The time asked for lies between record 11 at 00:10 and record 12 at 00:11. The earlier one is
  // expected, and its one-based number starts the line.
  const ToolRun at = run({QStringLiteral("find"), QStringLiteral("2024-01-01 00:10:30.000")});
  EXPECT_EQ(at.out, QStringLiteral("11\t01.01.2024,  00:10:30,000 ->[Ok]-> 01.01.2024,  00:10:00,000\n"));
}

TEST_F(CtltoolTest, VariablesInTheFourNumberForms) {
  startController({});
  const ToolRun vars = run({QStringLiteral("vars"), QStringLiteral("256"), QStringLiteral("16")});
  EXPECT_EQ(vars.exitCode, ExitDone) << vars.err.toStdString();
  QStringList expected;
  // Rows count from 1 while the variables start at 256, so row 1 is variable 256 and row 16 is
  // variable 271.
  for (uint32_t row = 1; row <= 16; ++row) {
    // Variable v holds the single-precision number v + 0.5.
    const uint32_t number = 255 + row;
    // The formatter takes the raw 32 bits and not a float. Variable 256 holds 256.5, whose bits
    // are 0x43804000; a numeric conversion would pass 256 and lose both the fraction and the bit
    // pattern.
    const auto texts = linklib::FormatVariableRow(row, number, std::bit_cast<uint32_t>(static_cast<float>(number) + 0.5F));
    expected << QStringList(texts.begin(), texts.end()).join(u'\t');
  }
  EXPECT_EQ(vars.out, expected.join(u'\n') + u'\n');
}

TEST_F(CtltoolTest, JournalOverTcp) {
  // Port 0 lets the system pick a free port, so parallel test runs do not collide. The address to
  // connect to is known only once the emulator is ready, hence readyName() below.
  startController({QStringLiteral("--tcp-listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--journal-records"),
                   QStringLiteral("50")});
  const QString target = output(QStringLiteral("tcp.zrv"));
  // runPlain adds no device mapping, so the TCP address is the one link this command is given.
  const ToolRun overTcp = runPlain({QStringLiteral("journal"), QStringLiteral("-o"), target, QStringLiteral("--tcp"),
                                    emulator_.readyName()});
  EXPECT_EQ(overTcp.exitCode, ExitDone) << overTcp.err.toStdString();
  EXPECT_EQ(runPlain({QStringLiteral("check"), target}).exitCode, ExitDone);
}

// One way of ending a running download and the exit code a caller should then see.
struct StopCase {
  const char* name;
  int signal;
  int exitCode;  // -1: killed, it ran no code of its own
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class CtltoolStopTest : public CtltoolTest, public ::testing::WithParamInterface<StopCase> {};

// Ctrl+C, a kill and a closed terminal stop a read between portions, as Stop
// does; a kill that lets nothing run ends it at once. In every case no file
// is left, not even a hidden one, and the port can be opened again.
TEST_P(CtltoolStopTest, AStoppedReadLeavesNoFile) {
  const StopCase& c = GetParam();
  // At 9600 baud the journal takes over twenty seconds.
  startController({QStringLiteral("--baud"), QStringLiteral("9600")});
  // The slow line keeps the read going long enough for the signal to land in the middle. The small
  // portions give it frequent points between requests at which a stop can be taken.
  QProcess process;
  start(process, {QStringLiteral("journal"), QStringLiteral("-o"), output(QStringLiteral("j.zrv")),
                  QStringLiteral("--portion"), QStringLiteral("256"), QStringLiteral("--progress"),
                  QStringLiteral("--device"), emulator_.linkPath()});
  // Output is collected across polls because the text searched for may arrive split over two
  // reads. Reading also removes it from the process's buffer, so this copy is what a failure
  // message can show.
  QByteArray progress;
  // A rate on the progress line shows that data is already flowing. A signal sent before that
  // could hit the program while it is still starting, and the test would no longer cover an
  // interrupted read.
  const bool reading = waitUntil(
      [&] {
        process.waitForReadyRead(20);
        progress += process.readAllStandardError();
        return progress.contains("B/s");
      },
      process);
  ASSERT_TRUE(reading) << progress.toStdString();
  ::kill(static_cast<pid_t>(process.processId()), c.signal);
  // Waits for the end before looking at the folder, since cleaning up is part of the stop and may
  // still be going on right after the signal.
  ASSERT_TRUE(process.waitForFinished(60000));
  const ToolRun stopped = finished(process);
  EXPECT_EQ(stopped.exitCode, c.exitCode) << stopped.err.toStdString();
  // A killed process had no chance to print anything, so the message is expected just where the
  // program ended by itself.
  if (c.exitCode >= 0) {
    EXPECT_TRUE(stopped.err.contains(QStringLiteral("ctltool: stopped"))) << stopped.err.toStdString();
  }
  EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(u' ').toStdString();
  // The port was closed (or let go with the process): the next run opens it again.
  EXPECT_EQ(run({QStringLiteral("clock")}).exitCode, ExitDone);
}

// The codes follow the shell's custom of 128 plus the signal number: SIGINT 2 gives 130, SIGTERM
// 15 gives 143, SIGHUP 1 gives 129. SIGKILL cannot be caught, so no code of the program's own can
// be expected.
INSTANTIATE_TEST_SUITE_P(Signals, CtltoolStopTest,
                         ::testing::Values(StopCase{"CtrlC", SIGINT, 130}, StopCase{"Kill", SIGTERM, 143},
                                           StopCase{"ClosedTerminal", SIGHUP, 129},
                                           StopCase{"KillThatLetsNothingRun", SIGKILL, -1}),
                         [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

// Ctrl+C while a modem dials a number that never answers: the stop is taken
// at once, not after the library's connect timeout (a minute by default),
// and the run ends as any stopped run does.
TEST_F(CtltoolTest, CtrlCWhileAModemDialsEndsTheRunWithExit130) {
  // The modem takes ten minutes to connect, far longer than any wait in this test, so the run
  // cannot end because the call went through. The log is switched on because the test watches it
  // for the dial command.
  startController({QStringLiteral("--modem"), QStringLiteral("--modem-connect-ms"), QStringLiteral("600000"),
                   QStringLiteral("--log")});
  QProcess process;
  start(process, {QStringLiteral("clock"), QStringLiteral("--phone"), QStringLiteral("5551234"), QStringLiteral("--device"),
                  emulator_.linkPath()});
  // Waiting for ATD in the log makes sure dialling has begun. Interrupting earlier would test the
  // start of the program and not the blocking connect.
  ASSERT_TRUE(emulator_.waitForLog(QStringLiteral("modem <- ATD"), std::chrono::seconds(30)))
      << emulator_.errorLog().toStdString();
  ::kill(static_cast<pid_t>(process.processId()), SIGINT);
  // Far short of the connect timeout; the stop itself takes a few of the
  // library's 20 ms waits.
  ASSERT_TRUE(process.waitForFinished(10000)) << "the stop waited for the connect timeout";
  const ToolRun stopped = finished(process);
  // The same code as for an interrupted download, so a script need not know which stage was cut
  // short.
  EXPECT_EQ(stopped.exitCode, 130) << stopped.err.toStdString();
  EXPECT_TRUE(stopped.err.contains(QStringLiteral("ctltool: stopped while"))) << stopped.err.toStdString();
}

// Under a Russian locale ctltool speaks Russian, and no message mixes the
// two languages: what is not Russian is a quoted text of the library, a
// name the user gave, or ctltool's own words for its options.
TEST_F(CtltoolTest, MessagesAreRussianUnderARussianLocale) {
  // The locale is set for the child process alone. The test program and the other runs keep
  // theirs.
  const std::map<QString, QString> russian{{QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8")}};
  auto runRussian = [&](const QStringList& arguments) {
    QProcess process;
    start(process, arguments, russian);
    // EXPECT and not ASSERT, because a fatal assertion returns void and so does not compile in a
    // lambda that returns a value.
    EXPECT_TRUE(process.waitForFinished(60000));
    return finished(process);
  };
  const ToolRun help = runRussian({QStringLiteral("--help")});
  EXPECT_TRUE(help.out.startsWith(QStringLiteral("Вызов: ctltool КОМАНДА"))) << help.out.toStdString();
  // The whole message is compared, so the suggested command and the pointer to the help text are
  // fixed along with the wording.
  const ToolRun typo = runRussian({QStringLiteral("jurnal")});
  EXPECT_EQ(typo.exitCode, ExitBadUsage);
  EXPECT_EQ(typo.err, QStringLiteral("ctltool: неизвестная команда «jurnal» (может быть, journal?) (команды и параметры "
                                     "перечисляет ctltool --help)\n"));
  const QString missing = output(QStringLiteral("no-such-tty"));
  const ToolRun unopened = runRussian({QStringLiteral("clock"), QStringLiteral("--device"), missing});
  EXPECT_EQ(unopened.exitCode, ExitLinkNotOpened);
  EXPECT_TRUE(unopened.err.startsWith(QStringLiteral("ctltool: не удалось открыть --device %1: \"").arg(missing)))
      << unopened.err.toStdString();
  // Outside the quotes and the device's name, no Latin letter.
  QString words = unopened.err;
  // Quoted library text goes first, as it may be in any language. The path goes before the program
  // name: were "ctltool" removed first, a path containing it would no longer match and its letters
  // would be left to fail the check.
  words.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
  words.remove(missing);
  words.remove(QStringLiteral("ctltool"));
  words.remove(QStringLiteral("--device"));
  EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << unopened.err.toStdString();
}

// vars goes through the request transport like every other command: --stats
// counts its request and answer.
TEST_F(CtltoolTest, VariablesAreCountedByTheStatistics) {
  startController({});
  // Four variables fit in one request, so exactly one request and one answer are counted. A repeat
  // or a split would change the start of the line.
  const ToolRun vars = run({QStringLiteral("vars"), QStringLiteral("256"), QStringLiteral("4"), QStringLiteral("--stats")});
  EXPECT_EQ(vars.exitCode, ExitDone) << vars.err.toStdString();
  EXPECT_TRUE(vars.err.startsWith(QStringLiteral("COM2: 1 requests, 1 answers, 6 bytes sent, "))) << vars.err.toStdString();
}

TEST_F(CtltoolTest, JsonHoldsTheSameValuesTyped) {
  startController({QStringLiteral("--power"), QStringLiteral("230.5,50,35.25")});
  // Runs a command with --json appended and holds it to the common rules: success, a single line,
  // valid JSON and the command's own name inside. The checks do not stop the test; if parsing
  // fails the object is empty, and the value checks that follow fail without a crash.
  auto json = [this](const QStringList& arguments) {
    const ToolRun result = run(arguments + QStringList{QStringLiteral("--json")});
    EXPECT_EQ(result.exitCode, ExitDone) << result.err.toStdString();
    EXPECT_EQ(result.out.count(u'\n'), 1) << result.out.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    EXPECT_EQ(document.object().value(QStringLiteral("command")).toString(), arguments.front());
    return document.object();
  };

  const QJsonObject power = json({QStringLiteral("power")});
  EXPECT_EQ(power.value(QStringLiteral("voltage")), QJsonValue(230.5));
  EXPECT_EQ(power.value(QStringLiteral("frequency")), QJsonValue(50));
  EXPECT_EQ(power.value(QStringLiteral("temperature")), QJsonValue(35.25));
  EXPECT_EQ(power.value(QStringLiteral("text")), ctlaccess::FormatPowerReadings({230.5F, 50.0F, 35.25F}));

  // The answer gives back the time that was set, so this value is fixed. The reading after it
  // comes from a running clock and is compared by its beginning.
  EXPECT_EQ(json({QStringLiteral("clock"), QStringLiteral("--set"), QStringLiteral("2030-05-06 07:08:09")})
                .value(QStringLiteral("set")),
            QJsonValue(QStringLiteral("2030-05-06T07:08:09")));
  const QJsonObject clock = json({QStringLiteral("clock")});
  EXPECT_TRUE(clock.value(QStringLiteral("time")).toString().startsWith(QStringLiteral("2030-05-06T07:0")));
  // 6 May 2030 is a Monday, and the number agrees with the "1-" that the text form shows for the
  // same date.
  EXPECT_EQ(clock.value(QStringLiteral("weekday")), QJsonValue(1));

  const QJsonObject last = json({QStringLiteral("find"), QStringLiteral("last")});
  // The record number is a JSON number and the time an ISO string, while the text form of the same
  // search uses the local date style.
  EXPECT_EQ(last.value(QStringLiteral("record")), QJsonValue(1000));
  EXPECT_EQ(last.value(QStringLiteral("found")), QJsonValue(QStringLiteral("2024-01-01T16:39:00")));

  const QJsonArray variables =
      json({QStringLiteral("vars"), QStringLiteral("256"), QStringLiteral("2")}).value(QStringLiteral("variables")).toArray();
  // Stops here on a wrong count. The second entry is variable 257, which holds 257 + 0.5.
  ASSERT_EQ(variables.size(), 2);
  EXPECT_EQ(variables[1].toObject().value(QStringLiteral("number")), QJsonValue(257));
  EXPECT_EQ(variables[1].toObject().value(QStringLiteral("float")), QJsonValue(257.5));

  const QJsonObject journal = json({QStringLiteral("journal"), QStringLiteral("-o"), output(QStringLiteral("j.zrv"))});
  // The reported count is checked against the file on disk and not against a constant, so it has
  // to describe what was really written.
  EXPECT_EQ(journal.value(QStringLiteral("bytes")).toInteger(), readFile(output(QStringLiteral("j.zrv"))).size());
}

TEST_F(CtltoolTest, PortsShowWhereEachLeads) {
  startController({});
  const ToolRun mapped = run({QStringLiteral("ports")});
  EXPECT_EQ(mapped.exitCode, ExitDone) << mapped.err.toStdString();
  const QStringList lines = mapped.out.split(u'\n', Qt::SkipEmptyParts);
  // One line for each of COM1 to COM16, mapped or not, so COM2 is at index 1.
  ASSERT_EQ(lines.size(), 16);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("COM1\t")));
  EXPECT_EQ(lines[1], QStringLiteral("COM2\t%1\tpresent").arg(emulator_.linkPath()));

  const QString missing = output(QStringLiteral("no-such-tty"));
  // The mapped device does not exist, and ports still lists it as missing where a command that
  // opens the link would fail. COM16 is also the last line, which lets endsWith find it.
  const ToolRun unmapped = runPlain({QStringLiteral("ports"), QStringLiteral("--port"), QStringLiteral("COM16"),
                                     QStringLiteral("--device"), missing});
  EXPECT_TRUE(unmapped.out.endsWith(QStringLiteral("COM16\t%1\tmissing\n").arg(missing))) << unmapped.out.toStdString();
}

// A controller that answers wrongly now and then, in sound frames: every read
// ends byte-exact, and every value shown is a true one.
TEST_F(CtltoolTest, WrongAnswersInSoundFramesAreTriedAgainNeverUsed) {
  // The frames are intact, so a checksum cannot reveal these answers. They have to be recognised
  // by their content and asked for again.
  qsizetype headerSize = 0;
  const QByteArray journal = makeJournal(600, &headerSize);
  QByteArray flash(0x6000, '\0');
  // The product repeats every 256 bytes and the block number differs in each of the 96 blocks of
  // 0x6000 bytes. A portion taken from the wrong offset therefore differs in every byte, and the
  // comparison below catches it.
  for (qsizetype i = 0; i < flash.size(); ++i) flash[i] = static_cast<char>((i * 7) ^ (i / 256));
  const QString journalFile = emulator_.temporaryPath(QStringLiteral("journal.bin"));
  const QString flashFile = emulator_.temporaryPath(QStringLiteral("flash.bin"));
  writeFile(journalFile, journal);
  writeFile(flashFile, flash);
  // One emulator serves all the commands below, and every third answer is wrong, so the longer
  // reads are bound to meet several.
  startController({QStringLiteral("--journal-file"), journalFile, QStringLiteral("--flash-file"), flashFile,
                   QStringLiteral("--power"), QStringLiteral("230.5,50,35.25"), QStringLiteral("--wrong-answer-every"),
                   QStringLiteral("3")});

  const ToolRun journalRun = run({QStringLiteral("journal"), QStringLiteral("-o"), output(QStringLiteral("j.dat"))});
  EXPECT_EQ(journalRun.exitCode, ExitDone) << journalRun.err.toStdString();
  EXPECT_EQ(readFile(output(QStringLiteral("j.dat"))), journal);
  const ToolRun flashRun = run({QStringLiteral("flash"), QStringLiteral("--odd-size"), QStringLiteral("reported"),
                                QStringLiteral("-o"), output(QStringLiteral("f.bin"))});
  EXPECT_EQ(flashRun.exitCode, ExitDone) << flashRun.err.toStdString();
  EXPECT_EQ(readFile(output(QStringLiteral("f.bin"))), flash);
  // Portions of 128 bytes split the header over more requests, which gives the wrong answers more
  // places to fall than one large portion would.
  const ToolRun info = run({QStringLiteral("info"), QStringLiteral("--portion"), QStringLiteral("128")});
  EXPECT_EQ(info.exitCode, ExitDone) << info.err.toStdString();
  EXPECT_TRUE(info.out.contains(QStringLiteral("Котельная №2"))) << info.out.toStdString();
  // These commands exchange little, so one run might meet no wrong answer. Repeating the three of
  // them shifts where the wrong ones fall.
  for (int read = 0; read < 3; ++read) {
    const ToolRun power = run({QStringLiteral("power")});
    EXPECT_EQ(power.out, ctlaccess::FormatPowerReadings({230.5F, 50.0F, 35.25F}) + u'\n') << power.err.toStdString();
    const ToolRun last = run({QStringLiteral("find"), QStringLiteral("last"), QStringLiteral("--json")});
    EXPECT_EQ(QJsonDocument::fromJson(last.out.toUtf8()).object().value(QStringLiteral("record")), QJsonValue(600))
        << last.out.toStdString() << last.err.toStdString();
    const ToolRun clock = run({QStringLiteral("clock"), QStringLiteral("--json")});
    // The time itself moves on, so the test asks only for a string, which a missing or null field
    // is not.
    EXPECT_TRUE(QJsonDocument::fromJson(clock.out.toUtf8()).object().value(QStringLiteral("time")).isString())
        << clock.out.toStdString() << clock.err.toStdString();
  }
}

TEST_F(CtltoolTest, AShortPortionIsNamedWithItsOffsetAndCounts) {
  // One area is made to answer a byte short, while the size request before it still works. The
  // failure therefore appears at the first portion, offset 0.
  startController({QStringLiteral("--short-answer-area"), QString::number(wire::AreaFlashSystem)});
  const ToolRun result = run({QStringLiteral("flash"), QStringLiteral("-o"), output(QStringLiteral("f.bin"))});
  EXPECT_EQ(result.exitCode, ExitNoAnswer);
  // The comparison covers all of standard error, so no second message and no progress text may
  // surround this line.
  EXPECT_EQ(result.err, QStringLiteral("ctltool: reading the software image: portion at offset 0: 1023 bytes of 1024\n"));
}

TEST_F(CtltoolTest, AHeaderTheJournalLibraryRefusesEndsInfoWithItsText) {
  qsizetype headerSize = 0;
  QByteArray journal = makeJournal(20, &headerSize);
  // An exclusive or with a non-zero value always changes the byte, whatever it was, so the damage
  // does not depend on the generated name.
  journal[150] = static_cast<char>(journal[150] ^ 0x55);  // inside the controller's name: the checksum fails
  const QString served = emulator_.temporaryPath(QStringLiteral("damaged.bin"));
  writeFile(served, journal);
  startController({QStringLiteral("--journal-file"), served});
  // The transfer succeeds, as the controller sends the damaged header faithfully. It is the
  // journal library that turns it down, so the exit code is the one for a local failure and not
  // for a missing answer. Nothing may reach standard output before that check.
  const ToolRun info = run({QStringLiteral("info")});
  EXPECT_EQ(info.exitCode, ExitFileNotWritten);
  EXPECT_TRUE(info.out.isEmpty()) << info.out.toStdString();
  EXPECT_TRUE(info.err.contains(QStringLiteral("refused by the journal library"))) << info.err.toStdString();
}

TEST_F(CtltoolTest, InfoAndCheckGiveTheSummaryAsTypedFields) {
  qsizetype headerSize = 0;
  const QByteArray journal = makeJournal(300, &headerSize);
  const QString served = emulator_.temporaryPath(QStringLiteral("journal.bin"));
  writeFile(served, journal);
  startController({QStringLiteral("--journal-file"), served});
  // The same journal is summarised twice, once read through the controller and once straight from
  // the file. Shared expectations keep the two commands from drifting apart.
  for (const QStringList& arguments : {QStringList{QStringLiteral("info")}, QStringList{QStringLiteral("check"), served}}) {
    // check reads a file and takes no link option.
    const QStringList json = arguments + QStringList{QStringLiteral("--json")};
    const ToolRun result = arguments.front() == u"check" ? runPlain(json) : run(json);
    ASSERT_EQ(result.exitCode, ExitDone) << result.err.toStdString();
    const QJsonObject fields = QJsonDocument::fromJson(result.out.toUtf8()).object();
    EXPECT_EQ(fields.value(QStringLiteral("controllerName")), QJsonValue(QStringLiteral("Котельная №2")));
    EXPECT_EQ(fields.value(QStringLiteral("versionText")), QJsonValue(QStringLiteral("КТ-4 вер. 2.17")));
    EXPECT_EQ(fields.value(QStringLiteral("recordCount")), QJsonValue(300));
    EXPECT_EQ(fields.value(QStringLiteral("recordSize")), QJsonValue(24));
    EXPECT_EQ(fields.value(QStringLiteral("variableCount")), QJsonValue(1));
    // The field must be present even when the time is unknown. A missing key gives an undefined
    // value, which is neither a string nor null, so leaving the field out fails here.
    EXPECT_TRUE(fields.value(QStringLiteral("firstPowerOn")).isString() ||
                fields.value(QStringLiteral("firstPowerOn")).isNull());
    EXPECT_FALSE(fields.contains(QStringLiteral("summary"))) << "fields, not display lines";
  }
}

// Runs two downloads and a clock setting, then lists the folders they could have touched.
TEST_F(CtltoolTest, OptionsBeforeTheCommandAndNothingLeftBehind) {
  startController({QStringLiteral("--journal-records"), QStringLiteral("40")});
  const QString journal = output(QStringLiteral("j.dat"));
  // The link options stand before the command word, so the parser cannot take the first argument
  // for the command. runPlain is used because run would add link options of its own.
  const ToolRun before = runPlain({QStringLiteral("--device"), emulator_.linkPath(), QStringLiteral("--net"),
                                   QStringLiteral("33"), QStringLiteral("journal"), QStringLiteral("-o"), journal});
  EXPECT_EQ(before.exitCode, ExitDone) << before.err.toStdString();
  EXPECT_EQ(run({QStringLiteral("flash"), QStringLiteral("-o"), output(QStringLiteral("f.bin"))}).exitCode, ExitDone);
  EXPECT_EQ(run({QStringLiteral("clock"), QStringLiteral("--set"), QStringLiteral("now")}).exitCode, ExitDone);
  // No settings file beside the program, no staging or partial file, nothing
  // under HOME or the temporary folder (both the test's own folder here).
  EXPECT_EQ(QDir(programFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{QStringLiteral("ctltool"), QStringLiteral("zrvCLNK.so")}));
  // The two results and nothing else. Since hidden entries are looked for in the other two folders
  // as well, a temporary file with a leading dot would be found there.
  EXPECT_EQ(outputFiles(), (QStringList{QStringLiteral("f.bin"), QStringLiteral("j.dat")}));
  EXPECT_TRUE(QDir(staging_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// Without --portion the line's noise picks the size: on a line that damages
// answers the read still ends byte-exact, and --stats shows the sizes used.
TEST_F(CtltoolTest, AnAutomaticPortionSizeReadsANoisyLineWhole) {
  QByteArray flash(0x8000, '\0');
  // Portions 1024 bytes apart share the product's low byte but not the shifted index, so a
  // repeated or misplaced portion shows up in the comparison.
  for (qsizetype i = 0; i < flash.size(); ++i) flash[i] = static_cast<char>((i * 13) ^ (i >> 7));
  const QString flashFile = emulator_.temporaryPath(QStringLiteral("flash.bin"));
  writeFile(flashFile, flash);
  // The fixed seed starts the noise from the same point on each run, so a failure can be repeated.
  startController({QStringLiteral("--flash-file"), flashFile, QStringLiteral("--corrupt-rate"), QStringLiteral("0.5"),
                   QStringLiteral("--seed"), QStringLiteral("3")});
  // The size answer is given in advance in case 0x8000 is not the standard size. Five series leave
  // room for repeats: at 1024 bytes the image takes 32 portions, and every one has to arrive
  // intact in the end.
  const ToolRun result = run({QStringLiteral("flash"), QStringLiteral("--odd-size"), QStringLiteral("reported"),
                              QStringLiteral("--portion"), QStringLiteral("auto"), QStringLiteral("--stats"),
                              QStringLiteral("--attempts-series"), QStringLiteral("5"), QStringLiteral("-o"),
                              output(QStringLiteral("f.bin"))});
  EXPECT_EQ(result.exitCode, ExitDone) << result.err.toStdString();
  EXPECT_EQ(readFile(output(QStringLiteral("f.bin"))), flash);
  // These lines appear for an automatic size and stay out for a fixed one. The entry for 1024
  // shows that this size was used at some point, not that it was kept.
  EXPECT_TRUE(result.err.contains(QStringLiteral("COM2: portion sizes: "))) << result.err.toStdString();
  EXPECT_TRUE(result.err.contains(QStringLiteral("1024 bytes: "))) << result.err.toStdString();
}

// Noise on both wires that damages most long answers: the first portion is
// asked again smaller within its one series, and the read goes on.
TEST_F(CtltoolTest, AHeavilyDamagedStartDoesNotEndAnAutomaticRead) {
  QByteArray flash(0x2000, '\0');
  for (qsizetype i = 0; i < flash.size(); ++i) flash[i] = static_cast<char>((i * 29) ^ (i >> 5));
  const QString flashFile = emulator_.temporaryPath(QStringLiteral("flash.bin"));
  writeFile(flashFile, flash);
  // Taken per bit, 2e-3 means about 16 flips in an answer of 1024 bytes, so hardly one gets
  // through, while 64 bytes arrive intact about once in three tries. A read that kept to large
  // portions could not finish.
  startController({QStringLiteral("--flash-file"), flashFile, QStringLiteral("--bit-flip-rate"), QStringLiteral("2e-3"),
                   QStringLiteral("--noise-both-ways"), QStringLiteral("--seed"), QStringLiteral("9")});
  // No number of series is given here, unlike in the test above, so the size has to shrink within
  // the series and cannot rely on a new one.
  const ToolRun result = run({QStringLiteral("flash"), QStringLiteral("--odd-size"), QStringLiteral("reported"),
                              QStringLiteral("--portion"), QStringLiteral("auto"), QStringLiteral("--stats"),
                              QStringLiteral("-o"), output(QStringLiteral("f.bin"))});
  EXPECT_EQ(result.exitCode, ExitDone) << result.err.toStdString();
  EXPECT_EQ(readFile(output(QStringLiteral("f.bin"))), flash);
  EXPECT_TRUE(result.err.contains(QStringLiteral("s in requests, "))) << result.err.toStdString();
}

// ports reads the settings of the link library ctltool actually loads: from
// _SYS/ beside it, or from the folder ZRV_DIR names.
TEST_F(CtltoolTest, PortsShowTheSettingsOfTheLibraryLoaded) {
  // Settings beside the program would hide where the values come from. The result is ignored
  // because the file need not exist.
  QFile::remove(programFolder() + QStringLiteral("/zrvCLNK.ini"));
  const QString beside = programFolder() + QStringLiteral("/zrvCLNK.so");
  const QString system = programFolder() + QStringLiteral("/_SYS");
  ASSERT_TRUE(QDir().mkpath(system));
  // The library is moved and not copied. With a copy left beside the program, the test could not
  // tell which of the two was loaded.
  ASSERT_TRUE(QFile::rename(beside, system + QStringLiteral("/zrvCLNK.so")));
  writeFile(system + QStringLiteral("/zrvCLNK.ini"), "[COM5]\nDevice=/dev/ttyUSB7\n");
  const ToolRun fromSys = runPlain({QStringLiteral("ports")});
  EXPECT_EQ(fromSys.exitCode, ExitDone) << fromSys.err.toStdString();
  EXPECT_TRUE(fromSys.out.contains(QStringLiteral("COM5\t/dev/ttyUSB7\t"))) << fromSys.out.toStdString();

  QTemporaryDir elsewhere;
  // Moved once more, out of the program's folder, so it can be found through ZRV_DIR alone. The
  // settings in _SYS stay behind with COM5; had they been read again, the COM6 entry would be
  // missing.
  ASSERT_TRUE(QFile::rename(system + QStringLiteral("/zrvCLNK.so"), elsewhere.filePath(QStringLiteral("zrvCLNK.so"))));
  writeFile(elsewhere.filePath(QStringLiteral("zrvCLNK.ini")), "[COM6]\nDevice=tcp:server:4001\n");
  // The process is started by hand because the run needs ZRV_DIR in its environment. The temporary
  // folder has to outlive it, as it holds the library being loaded.
  QProcess process;
  start(process, {QStringLiteral("ports")}, {{QStringLiteral("ZRV_DIR"), elsewhere.path()}});
  ASSERT_TRUE(process.waitForFinished(60000));
  const ToolRun fromZrvDir = finished(process);
  EXPECT_EQ(fromZrvDir.exitCode, ExitDone) << fromZrvDir.err.toStdString();
  // A TCP mapping is no device file, so the last column says "server" and not "present" or
  // "missing".
  EXPECT_TRUE(fromZrvDir.out.contains(QStringLiteral("COM6\ttcp:server:4001\tserver"))) << fromZrvDir.out.toStdString();
}

// One cause of failure: what the emulator is told to do, the command line to run and the exit code
// it must end with.
struct FailureCase {
  const char* name;
  QStringList emulatorArguments;  // empty: no emulator, COM2 mapped to a missing device
  // "OUT" stands for a path in the output folder, which is not known when these values are built.
  QStringList toolArguments;
  int exitCode;
};

// Prints the case by its name in failure messages; the reason is the same as for StopCase above.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CtltoolFailureTest : public CtltoolTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CtltoolFailureTest, EndsWithItsExitCodeAndNoFile) {
  const FailureCase& c = GetParam();
  QStringList arguments = c.toolArguments;
  // Replaces the text inside an argument too, so "OUT/inside" becomes a path below target.bin. The
  // match is case-sensitive, so lower-case options such as "-o" are left alone.
  arguments.replaceInStrings(QStringLiteral("OUT"), output(QStringLiteral("target.bin")));
  ToolRun result;
  // BadUsage takes this branch as well. Its link could not be opened either, so getting
  // ExitBadUsage shows that the arguments are checked before the device is touched.
  if (c.emulatorArguments.isEmpty()) {
    arguments << QStringLiteral("--device") << output(QStringLiteral("no-such-tty"));
    result = runPlain(arguments);
  } else {
    startController(c.emulatorArguments);
    result = run(arguments);
  }
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
  EXPECT_FALSE(result.err.trimmed().isEmpty());
  // Limited to the link failure, since a usage error has no reason to name the device.
  if (c.emulatorArguments.isEmpty() && c.exitCode == ExitLinkNotOpened) {
    EXPECT_TRUE(result.err.contains(QStringLiteral("--device %1").arg(output(QStringLiteral("no-such-tty")))))
        << "a failure names the link as it was given: " << result.err.toStdString();
  }
  // Failures report on standard error alone, so a script that captures the output never takes an
  // error for a result.
  EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
  EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(u' ').toStdString();
}

// The two file cases fail for different reasons: "OUT/inside" lies in a folder that does not
// exist, and "-" is refused and not taken as standard output. A silent area, a cut line and a
// short portion share one exit code. The case names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Causes, CtltoolFailureTest,
    ::testing::Values(
        FailureCase{"MissingDevice", {}, {QStringLiteral("journal"), QStringLiteral("-o"), QStringLiteral("OUT")},
                    ExitLinkNotOpened},
        FailureCase{"SilentController",
                    {QStringLiteral("--silent-object"), QString::number(wire::AreaJournalHeader)},
                    {QStringLiteral("journal"), QStringLiteral("-o"), QStringLiteral("OUT")},
                    ExitNoAnswer},
        FailureCase{"RefusedDate",
                    {QStringLiteral("--journal-records"), QStringLiteral("5")},
                    {QStringLiteral("clock"), QStringLiteral("--set"), QStringLiteral("2150-01-01 00:00:00")},
                    ExitRefused},
        FailureCase{"UnwritableTarget",
                    {QStringLiteral("--journal-records"), QStringLiteral("5")},
                    {QStringLiteral("journal"), QStringLiteral("-o"), QStringLiteral("OUT/inside")},
                    ExitFileNotWritten},
        FailureCase{"DashIsNoFile",
                    {QStringLiteral("--journal-records"), QStringLiteral("5")},
                    {QStringLiteral("journal"), QStringLiteral("-o"), QStringLiteral("-")},
                    ExitFileNotWritten},
        FailureCase{"LineCutInTheMiddle",
                    {QStringLiteral("--cut-after-bytes"), QStringLiteral("300")},
                    {QStringLiteral("journal"), QStringLiteral("-o"), QStringLiteral("OUT")},
                    ExitNoAnswer},
        FailureCase{"ShortPortion",
                    {QStringLiteral("--short-answer-area"), QString::number(wire::AreaJournalData)},
                    {QStringLiteral("journal"), QStringLiteral("-o"), QStringLiteral("OUT")},
                    ExitNoAnswer},
        FailureCase{"BadUsage", {}, {QStringLiteral("clock"), QStringLiteral("--set"), QStringLiteral("yesterday")},
                    ExitBadUsage}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ctltool
