// Resumable reads as a script meets them: the real ctltool against ctlemu
// cutting its line after a number of bytes, run again with --resume.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <csignal>
#include <unistd.h>
#include <random>

#include "ctltool/tests/ctltool_fixture.h"

namespace ctltool {
namespace {

// Cuts or kills a real read of an emulated controller partway, runs the tool again with --resume,
// and compares the bytes that end up on disk. Each call of resume() starts its own controller and
// tool process, so what one read hands the next lies in the output folder: the partial file and
// the JSON record beside it. A test therefore checks or tampers with those two files between
// reads, in that order. The endings looked for are a target equal to the source, or to a read from
// the start, and in several tests a folder holding nothing else.
class ResumeTest : public CtltoolTest {
 protected:
  // The journal (or image) read with --resume from a controller with
  // `arguments`, into j.dat.
  ToolRun resume(const QStringList& arguments, const QStringList& toolArguments = {}) {
    // Local to the call, so the emulator lives just as long as one read. A second call meets a new
    // process, with whatever journal, size or network number its own arguments give it.
    testsupport::EmulatorProcess controller;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(controller.start(arguments)) << controller.errorText().toStdString();
    QProcess process;
    // The first tool argument is the subcommand and has to lead; the others follow the common
    // options. For example {flash, --odd-size, reported} runs as "flash -o j.dat --resume --device
    // <link> --odd-size reported". An empty list reads the journal, since value(0, ...) falls back
    // to it and mid(1) of an empty list is empty.
    start(process,
          QStringList{toolArguments.value(0, QStringLiteral("journal")), QStringLiteral("-o"), target(),
                      QStringLiteral("--resume"), QStringLiteral("--device"), controller.linkPath()} +
              toolArguments.mid(1));
    EXPECT_TRUE(process.waitForFinished(60000));
    return finished(process);
  }

  // The tests find the tool's files by these names, so the two suffixes below must match what the
  // tool writes beside its target.
  QString target() const { return output(QStringLiteral("j.dat")); }
  QString partial() const { return target() + QStringLiteral(".partial"); }
  QString record() const { return target() + QStringLiteral(".partial.json"); }

  // The served journal, in a file of the emulator's folder.
  QString serve(const QByteArray& journal, const QString& name) {
    const QString path = served_.filePath(name);
    writeFile(path, journal);
    return path;
  }

  // The count is of bytes on the line, not of journal bytes, so tests take the amount held from
  // the partial file and don't derive it from the cut.
  static QStringList cutAfter(const QString& journal, int bytes) {
    return {QStringLiteral("--journal-file"), journal, QStringLiteral("--cut-after-bytes"), QString::number(bytes)};
  }

  // The number before " requests" in the statistics of --stats.
  static int requests(const QString& err) {
    // Without a match the result is -1, which fails the caller's lower bound, so a missing
    // statistics line cannot pass for a small number of requests.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("COM2: (\\d+) requests")).match(err);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

  // Apart from the output folder on purpose: several tests list that folder and would count a
  // served journal as a leftover. It is removed with the fixture, so paths from serve() hold for
  // the whole test.
  QTemporaryDir served_;
};

TEST_F(ResumeTest, AfterACutLineOnlyTheMissingPartIsReceivedAndTheFileIsByteExact) {
  qsizetype headerSize = 0;
  // The journal is a header followed by its data, and headerSize receives where the one ends and
  // the other begins.
  const QByteArray journal = makeJournal(3000, &headerSize);
  const QString served = serve(journal, QStringLiteral("journal.bin"));

  const ToolRun cut = resume(cutAfter(served, 600));
  EXPECT_EQ(cut.exitCode, ExitNoAnswer) << cut.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(target()));
  const QByteArray kept = readFile(partial());
  // Taken from the file itself; the message, the record and the second read are all measured
  // against this one number.
  const auto held = static_cast<qsizetype>(kept.size());
  // Were only the header held, the second read would have no data to go on from, and the checks
  // below would prove little.
  ASSERT_GT(held, headerSize) << "the cut falls in the data";
  ASSERT_LT(held, journal.size());
  EXPECT_EQ(kept, journal.left(held)) << "only what came whole is kept";
  EXPECT_TRUE(cut.err.contains(QStringLiteral("%1 of %2 bytes kept in %3").arg(held).arg(journal.size()).arg(partial())))
      << cut.err.toStdString();
  const QJsonObject description = QJsonDocument::fromJson(readFile(record())).object();
  EXPECT_EQ(description.value(QStringLiteral("partialOf")).toString(), QStringLiteral("j.dat"));
  // One entry per area, header then data. Their sum is the whole journal.
  EXPECT_EQ(description.value(QStringLiteral("sizes")).toArray(),
            (QJsonArray{headerSize, journal.size() - headerSize}));
  // After a cut line the tool ends by itself, and record and file agree exactly. After a SIGKILL
  // the record may lag, which the kill test allows for.
  EXPECT_EQ(description.value(QStringLiteral("bytes")).toInteger(), held);
  EXPECT_EQ(description.value(QStringLiteral("portion")).toString(), QStringLiteral("auto"));
  // A SHA-256 digest is 32 bytes, so 64 hexadecimal digits.
  EXPECT_EQ(description.value(QStringLiteral("headerSha256")).toString().size(), 64);

  const ToolRun rest = resume({QStringLiteral("--journal-file"), served},
                              {QStringLiteral("journal"), QStringLiteral("--stats"), QStringLiteral("--json")});
  ASSERT_EQ(rest.exitCode, ExitDone) << rest.err.toStdString();
  EXPECT_EQ(readFile(target()), journal);
  EXPECT_FALSE(QFileInfo::exists(partial()));
  EXPECT_FALSE(QFileInfo::exists(record()));
  EXPECT_TRUE(rest.err.contains(QStringLiteral("going on from byte %1 of %2").arg(held).arg(journal.size())))
      << rest.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(rest.out.toUtf8()).object().value(QStringLiteral("resumedFrom")).toInteger(), held);
  // Two sizes, the header read again to see it is the same, at most four
  // short pieces of the data held read again to compare, and the data from
  // where the partial file ends.
  const qsizetype dataLeft = journal.size() - held;
  // Adding 1023 before dividing by 1024 rounds up to whole requests: 2500 bytes left give 3523 /
  // 1024 = 3, and 1024 bytes give 1. With a header that fits one request, that makes 2 + 1 + 3 =
  // 6, and the read may then take 7 to 10 requests.
  const qsizetype reading = 2 + (headerSize + 1023) / 1024 + (dataLeft + 1023) / 1024;
  // Strictly greater: at least one request must have gone to comparing the data held with the
  // controller's.
  EXPECT_GT(requests(rest.err), reading) << rest.err.toStdString();
  EXPECT_LE(requests(rest.err), reading + 4) << rest.err.toStdString();
}

TEST_F(ResumeTest, TwentyCutsAtRandomPointsEachResumedEndByteExact) {
  qsizetype headerSize = 0;
  const QByteArray journal = makeJournal(12000, &headerSize);
  const QString served = serve(journal, QStringLiteral("journal.bin"));
  // The fixed seed repeats the same cuts from run to run. Another standard library may draw other
  // numbers from the distribution, so the messages below print the cuts made so far.
  std::mt19937 random(24);
  std::uniform_int_distribution<int> cutPoint(20, 700);
  // A cut comes after at most 700 bytes, too few for a whole portion of 1024; portions of 256 let
  // some arrive whole before it. All the reads here share this size.
  const QStringList portion{QStringLiteral("journal"), QStringLiteral("--portion"), QStringLiteral("256")};
  qsizetype held = 0;
  QStringList cuts;
  for (int cut = 1; cut <= 20; ++cut) {
    const int bytes = cutPoint(random);
    cuts << QString::number(bytes);
    const ToolRun run = resume(cutAfter(served, bytes), portion);
    ASSERT_EQ(run.exitCode, ExitNoAnswer) << "cuts " << cuts.join(u' ').toStdString() << ": " << run.err.toStdString();
    const QByteArray kept = readFile(partial());
    // Equality is allowed: an early cut, such as one after 20 bytes, may come before anything new
    // has arrived. What was held before must still be there.
    ASSERT_GE(kept.size(), held) << "cuts " << cuts.join(u' ').toStdString();
    ASSERT_EQ(kept, journal.left(kept.size())) << "cuts " << cuts.join(u' ').toStdString();
    // The least the next cut must leave behind.
    held = kept.size();
  }
  ASSERT_LT(held, journal.size()) << "every cut came before the end";
  const ToolRun last = resume({QStringLiteral("--journal-file"), served}, portion);
  ASSERT_EQ(last.exitCode, ExitDone) << last.err.toStdString();
  EXPECT_EQ(readFile(target()), journal);
  // Hidden files are listed too, so a temporary file with a leading dot would also fail this.
  EXPECT_EQ(QDir(output(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("j.dat")});
}

// One way for a partial file to stop fitting. The case says what the second controller serves, how
// the tool is called and what is done to the files between the two reads.
struct ForeignPartial {
  const char* name;
  const char* why;  // what the second read says before it starts over
  // FIRST, RENAMED (the same sizes, another header), CHANGED (the same
  // header, other records) and LONGER stand for the journals served.
  QStringList secondController;
  QStringList toolArguments;  // both reads; the journal by default
  // Added after toolArguments for the second read alone, so the subcommand stays in front.
  QStringList secondToolArguments;
  // Runs after the first read has ended and before the second begins. By default it does nothing,
  // for cases where the controller alone changes. A failed ASSERT inside leaves just the lambda:
  // the failure is recorded, but the test body goes on.
  std::function<void(const QString& partial, const QString& record)> tamper = [](const QString&, const QString&) {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ForeignPartial. Failures then show the case's name and not the raw bytes of the struct.
void PrintTo(const ForeignPartial& c, std::ostream* out) { *out << c.name; }

class ForeignPartialTest : public ResumeTest, public ::testing::WithParamInterface<ForeignPartial> {};

// The first read is cut; the second finds a controller that no longer fits
// the partial file, or a partial file that no longer fits its record. It
// starts over, says why, and ends byte for byte as a read from the start.
TEST_P(ForeignPartialTest, IsNeverJoinedToTheTarget) {
  const ForeignPartial& c = GetParam();
  qsizetype headerSize = 0;
  const QString first = serve(makeJournal(3000, &headerSize), QStringLiteral("first.bin"));
  // Another name but equal sizes, so comparing sizes cannot tell this journal from the first; the
  // header has to be compared.
  const QString sameSizes = serve(makeJournal(3000, &headerSize, "Котельная №3"), QStringLiteral("renamed.bin"));
  const QString longer = serve(makeJournal(3100, &headerSize), QStringLiteral("longer.bin"));
  QByteArray otherRecords = makeJournal(3000, &headerSize);
  // XOR with a value other than zero changes each byte it touches, so all the data differs while
  // header and sizes stay the same. Only reading some of the data held again can show the
  // difference. The loop relies on headerSize as the call just above set it.
  for (qsizetype at = headerSize; at < otherRecords.size(); ++at) otherRecords[at] = static_cast<char>(otherRecords[at] ^ 0x5a);
  const QString changed = serve(otherRecords, QStringLiteral("changed.bin"));
  const QStringList tool = c.toolArguments.isEmpty() ? QStringList{QStringLiteral("journal")} : c.toolArguments;
  // An image comes from the emulator's own flash and not from a served file, so its first
  // controller gets just the cut.
  const bool flash = tool.front() == u"flash";

  const QStringList firstController = flash ? QStringList{QStringLiteral("--cut-after-bytes"), QStringLiteral("600")}
                                            : cutAfter(first, 600);
  ASSERT_EQ(resume(firstController, tool).exitCode, ExitNoAnswer);
  // An empty partial file would leave nothing to refuse, and the case would pass without testing
  // anything.
  ASSERT_GT(QFileInfo(partial()).size(), 0);
  c.tamper(partial(), record());

  QStringList second = c.secondController;
  // Replacement is case-sensitive, so the lower-case file names put in here are not taken for
  // placeholders by the lines that follow.
  second.replaceInStrings(QStringLiteral("FIRST"), first);
  second.replaceInStrings(QStringLiteral("RENAMED"), sameSizes);
  second.replaceInStrings(QStringLiteral("LONGER"), longer);
  second.replaceInStrings(QStringLiteral("CHANGED"), changed);
  const QStringList again = tool + c.secondToolArguments;
  const ToolRun resumed = resume(second, again);
  // Starting over is not a failure: the read is expected to finish with the ordinary exit code and
  // to explain itself in its error output.
  ASSERT_EQ(resumed.exitCode, ExitDone) << resumed.err.toStdString();
  EXPECT_TRUE(resumed.err.contains(QStringLiteral("is not joined to this read"))) << resumed.err.toStdString();
  // The general message alone would also pass if the file were refused on other grounds; this ties
  // the refusal to the case's own reason.
  EXPECT_TRUE(resumed.err.contains(QString::fromUtf8(c.why))) << resumed.err.toStdString();
  // Held in memory before the target is removed, because the reference read below writes to the
  // same name.
  const QByteArray got = readFile(target());
  QFile::remove(target());

  // The same controller read from the start, without a partial file.
  const ToolRun whole = resume(second, again);
  // The reference is a fresh read and not a known array, since the test has no copy of the flash
  // image to compare with.
  ASSERT_EQ(whole.exitCode, ExitDone) << whole.err.toStdString();
  EXPECT_FALSE(whole.err.contains(QStringLiteral("going on"))) << whole.err.toStdString();
  EXPECT_EQ(got, readFile(target()));
}

// The case names become test names, so they must be unique and made of letters and digits. In the
// last case 0x90000 is 589824, the "now" size its message expects.
INSTANTIATE_TEST_SUITE_P(
    Changes, ForeignPartialTest,
    ::testing::Values(
        ForeignPartial{"HeaderChanged", "the controller's journal header changed",
                       {QStringLiteral("--journal-file"), QStringLiteral("RENAMED")},
                       {},
                       {}},
        ForeignPartial{"SizesChanged", "the areas were",
                       {QStringLiteral("--journal-file"), QStringLiteral("LONGER")},
                       {},
                       {}},
        ForeignPartial{"AnotherController", "it came from network number 33, not 34",
                       {QStringLiteral("--journal-file"), QStringLiteral("FIRST"), QStringLiteral("--net"),
                        QStringLiteral("34")},
                       {},
                       {QStringLiteral("--net"), QStringLiteral("34")}},
        ForeignPartial{"PartialChanged", "its bytes are not those its record describes",
                       {QStringLiteral("--journal-file"), QStringLiteral("FIRST")},
                       {},
                       {},
                       [](const QString& partial, const QString&) {
                         // ReadWrite keeps the contents, where WriteOnly alone would empty the
                         // file. One byte inside is overwritten and the length stays, so size
                         // alone cannot give the change away. The file is closed, and the byte
                         // written out, when the lambda returns.
                         QFile file(partial);
                         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                         file.seek(100);
                         file.write("x");
                       }},
        ForeignPartial{"RecordGone", "no readable record",
                       {QStringLiteral("--journal-file"), QStringLiteral("FIRST")},
                       {},
                       {},
                       [](const QString&, const QString& record) { ASSERT_TRUE(QFile::remove(record)); }},
        ForeignPartial{"RecordsChanged", "the controller's bytes",
                       {QStringLiteral("--journal-file"), QStringLiteral("CHANGED")},
                       {},
                       {}},
        ForeignPartial{"ImageOfAnotherController", "the controller's bytes",
                       {QStringLiteral("--seed"), QStringLiteral("99")},
                       {QStringLiteral("flash")},
                       {}},
        ForeignPartial{"PartialWritableByOthers", "not a file of this user's own",
                       {QStringLiteral("--journal-file"), QStringLiteral("FIRST")},
                       {},
                       {},
                       [](const QString& partial, const QString&) {
                         // The bit is added to the permissions already there, so the owner can
                         // still read the file and its bytes still match the record. What is left
                         // to refuse it is who may write it.
                         ASSERT_TRUE(QFile::setPermissions(partial, QFile::permissions(partial) | QFile::WriteOther));
                       }},
        ForeignPartial{"RecordWritableByOthers", "no readable record",
                       {QStringLiteral("--journal-file"), QStringLiteral("FIRST")},
                       {},
                       {},
                       [](const QString&, const QString& record) {
                         // Write permission for the group is enough here, and the record is then
                         // reported just as a deleted one is.
                         ASSERT_TRUE(QFile::setPermissions(record, QFile::permissions(record) | QFile::WriteGroup));
                       }},
        ForeignPartial{"PartialOfAnotherUser", "not a file of this user's own",
                       {QStringLiteral("--journal-file"), QStringLiteral("FIRST")},
                       {},
                       {},
                       [](const QString& partial, const QString&) {
                         // As root the file is given to nobody; a user who
                         // cannot give files away lets others write it.
                         if (::geteuid() == 0) {
                           ASSERT_EQ(::chown(QFile::encodeName(partial).constData(), 65534, 65534), 0);
                         } else {
                           // Without root this does the same as PartialWritableByOthers, which
                           // works because both cases expect the same message.
                           ASSERT_TRUE(QFile::setPermissions(partial, QFile::permissions(partial) | QFile::WriteOther));
                         }
                       }},
        ForeignPartial{"PartialALink", "not a file of this user's own",
                       {QStringLiteral("--journal-file"), QStringLiteral("FIRST")},
                       {},
                       {},
                       [](const QString& partial, const QString&) {
                         // The same bytes, kept elsewhere and linked to.
                         const QString elsewhere = partial + QStringLiteral(".elsewhere");
                         // The rename must come first to free the name for the link. Opening the
                         // partial path still yields the right bytes, so the refusal has to come
                         // from looking at the link itself.
                         ASSERT_TRUE(QFile::rename(partial, elsewhere));
                         ASSERT_TRUE(QFile::link(elsewhere, partial));
                       }},
        ForeignPartial{"PartialOverlong", "it holds 17179869184 bytes",
                       {QStringLiteral("--journal-file"), QStringLiteral("FIRST")},
                       {},
                       {},
                       [](const QString& partial, const QString&) {
                         QFile file(partial);
                         // 16 × 2^30 = 17179869184, the number in the expected message. The cast
                         // comes before the shift because the result does not fit in 32 bits.
                         // Growing a file this way usually takes no disk space, as file systems
                         // with sparse files store just the hole.
                         ASSERT_TRUE(file.resize(qint64{16} << 30));
                       }},
        ForeignPartial{"ImageSizeChanged", "the areas were 524288 bytes, now 589824",
                       {QStringLiteral("--flash-size"), QString::number(0x90000)},
                       {QStringLiteral("flash")},
                       {}}),
    [](const ::testing::TestParamInfo<ForeignPartial>& param) { return std::string(param.param.name); });

// 300000 is no multiple of 1024 (292 × 1024 = 299008, with 992 over), so the image ends in a short
// piece. Both controllers must get the same --flash-size, or the second read would start over.
TEST_F(ResumeTest, AnImageGoesOnWhenTheControllerReportsTheSameSize) {
  const QStringList tool{QStringLiteral("flash"), QStringLiteral("--odd-size"), QStringLiteral("reported")};
  const QStringList odd{QStringLiteral("--flash-size"), QStringLiteral("300000")};
  ASSERT_EQ(resume(odd + QStringList{QStringLiteral("--cut-after-bytes"), QStringLiteral("500")}, tool).exitCode,
            ExitNoAnswer);
  const QJsonObject description = QJsonDocument::fromJson(readFile(record())).object();
  EXPECT_EQ(description.value(QStringLiteral("read")).toString(), QStringLiteral("flash"));
  EXPECT_EQ(description.value(QStringLiteral("reportedSize")).toInteger(), 300000);
  // An image is a single area, where a journal has two.
  EXPECT_EQ(description.value(QStringLiteral("sizes")).toArray(), QJsonArray{300000});
  const qsizetype held = QFileInfo(partial()).size();

  const ToolRun rest = resume(odd, tool);
  ASSERT_EQ(rest.exitCode, ExitDone) << rest.err.toStdString();
  EXPECT_TRUE(rest.err.contains(QStringLiteral("going on from byte %1").arg(held))) << rest.err.toStdString();
  const QByteArray resumed = readFile(target());
  // With the target gone and no partial file left by the finished read, the next --resume run
  // reads the image from the start and serves as the reference.
  QFile::remove(target());
  ASSERT_EQ(resume(odd, tool).exitCode, ExitDone);
  EXPECT_EQ(resumed, readFile(target()));
  // Two reads could agree and still both be rounded to another size, so the length is checked by
  // itself.
  EXPECT_EQ(resumed.size(), 300000);
}

// What ends a read: a kill, a closed terminal, or a kill that lets nothing run.
struct Ending {
  const char* name;
  int signal;
};

// A --resume read ended at random points by SIGTERM, SIGHUP and SIGKILL,
// each time resumed: whatever ends it, what came whole stays in the partial
// file and its record, the next read goes on from there, and the last one
// ends byte-exact with nothing else left in the folder.
TEST_F(ResumeTest, KilledAtRandomPointsByAnySignalEachReadGoesOnAndTheLastEndsByteExact) {
  qsizetype headerSize = 0;
  const QByteArray journal = makeJournal(4000, &headerSize);
  const QString served = serve(journal, QStringLiteral("journal.bin"));
  // A line slow enough that a kill falls in the middle of the read.
  testsupport::EmulatorProcess controller;
  // One controller serves all the reads of this test, so the link path stays the same. At ten bits
  // a byte this rate carries about 11520 bytes a second, so 6000 bytes take roughly half a second.
  ASSERT_TRUE(controller.start({QStringLiteral("--journal-file"), served, QStringLiteral("--baud"),
                                QStringLiteral("115200")}))
      << controller.errorText().toStdString();
  std::mt19937 random(31);
  // The two SIGKILLs stand side by side so that a read resuming after one, perhaps with a record
  // behind its file, is itself ended by the other.
  const Ending endings[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGKILL", SIGKILL},
                            {"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  const QStringList read{QStringLiteral("journal"), QStringLiteral("-o"), target(), QStringLiteral("--resume"),
                         QStringLiteral("--portion"), QStringLiteral("256"), QStringLiteral("--device"),
                         controller.linkPath()};
  // What the record told after the last ending, not the size of the file.
  qsizetype held = 0;
  for (const Ending& ending : endings) {
    // Somewhere in the next few kilobytes of the read: past what the partial
    // file holds now, which after a SIGKILL may be more than its record tells.
    const qsizetype point = std::max(held, QFileInfo(partial()).size()) +
                            std::uniform_int_distribution<qsizetype>(1, 6000)(random);
    QProcess process;
    start(process, read);
    // Waiting on the file's size, not on time, places the signal within the read however fast the
    // machine is. QFileInfo caches what it finds, so each poll makes a new one; a file not there
    // yet counts as size 0.
    const bool reached = waitUntil([&] { return QFileInfo(partial()).size() >= point; }, process);
    ASSERT_TRUE(reached) << ending.name << " at " << point << ": " << finished(process).err.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), ending.signal);
    ASSERT_TRUE(process.waitForFinished(60000));
    if (ending.signal == SIGKILL) {
      // SIGKILL cannot be caught, so there is no exit code or message to check, just the files
      // left behind.
      EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << ending.name;
    } else {
      const ToolRun stopped = finished(process);
      // The shell's convention: 143 for SIGTERM (15) and 129 for SIGHUP (1). A process that simply
      // died of the signal would have no such exit code, so this shows that the tool caught it and
      // ended in order.
      EXPECT_EQ(stopped.exitCode, 128 + ending.signal) << ending.name << ": " << stopped.err.toStdString();
      EXPECT_TRUE(stopped.err.contains(QStringLiteral("kept in %1").arg(partial()))) << stopped.err.toStdString();
    }
    const QByteArray kept = readFile(partial());
    // Bytes already seen in the file must survive the ending.
    ASSERT_GE(kept.size(), point) << ending.name;
    // Six steps of up to 6000 bytes make 36000, plus whatever arrives between a poll and its
    // signal. The journal has to be longer than that, or a read would finish before its signal.
    ASSERT_LT(kept.size(), journal.size()) << ending.name << ": the kill came before the end";
    ASSERT_EQ(kept, journal.left(kept.size())) << ending.name << ": only what came whole is kept";
    const QJsonObject description = QJsonDocument::fromJson(readFile(record())).object();
    const qint64 described = description.value(QStringLiteral("bytes")).toInteger();
    EXPECT_GE(described, held) << ending.name << ": the record never goes back";
    EXPECT_LE(described, kept.size()) << ending.name << ": the record never tells of more than is there";
    EXPECT_EQ((QStringList{QStringLiteral("j.dat.partial"), QStringLiteral("j.dat.partial.json")}),
              QDir(output(QString())).entryList(QDir::Files | QDir::Hidden))
        << ending.name << ": nothing hidden beside them";
    // Taken from the record and not from kept.size(): the next record is compared with this one,
    // and after a SIGKILL the file may be ahead of both.
    held = described;
  }
  QProcess last;
  start(last, read);
  // Twice the usual wait, as this read takes all that remains at the line's rate.
  ASSERT_TRUE(last.waitForFinished(120000));
  const ToolRun whole = finished(last);
  ASSERT_EQ(whole.exitCode, ExitDone) << whole.err.toStdString();
  EXPECT_TRUE(whole.err.contains(QStringLiteral("going on from byte"))) << whole.err.toStdString();
  EXPECT_EQ(readFile(target()), journal);
  EXPECT_EQ(QDir(output(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("j.dat")});
}

// A partial file stays as it is through reads without --resume, whatever
// becomes of them, and a later --resume goes on from it.
TEST_F(ResumeTest, APartialFileOutlivesReadsWithoutResumeAndALaterResumeGoesOn) {
  qsizetype headerSize = 0;
  const QByteArray journal = makeJournal(3000, &headerSize);
  const QString served = serve(journal, QStringLiteral("journal.bin"));
  ASSERT_EQ(resume(cutAfter(served, 600)).exitCode, ExitNoAnswer);
  const QByteArray kept = readFile(partial());
  // Kept as raw bytes, so that even a rewrite of the record with the same meaning but another
  // layout would show.
  const QByteArray description = readFile(record());
  ASSERT_GT(kept.size(), 0);

  // Cut sooner than the first read, so the plain read fails with an unfinished file of its own
  // while the earlier partial file lies beside the same target.
  testsupport::EmulatorProcess cut;
  ASSERT_TRUE(cut.start(cutAfter(served, 300))) << cut.errorText().toStdString();
  const ToolRun plain = runPlain({QStringLiteral("journal"), QStringLiteral("-o"), target(), QStringLiteral("--device"),
                                  cut.linkPath()});
  EXPECT_EQ(plain.exitCode, ExitNoAnswer) << plain.err.toStdString();
  EXPECT_EQ(readFile(partial()), kept);
  EXPECT_EQ(readFile(record()), description);
  // A failed read without --resume must not leave a short file under the target's name.
  EXPECT_FALSE(QFileInfo::exists(target()));

  const ToolRun rest = resume({QStringLiteral("--journal-file"), served});
  ASSERT_EQ(rest.exitCode, ExitDone) << rest.err.toStdString();
  // The starting point is the size held before the plain read, so nothing that read received was
  // added to the partial file.
  EXPECT_TRUE(rest.err.contains(QStringLiteral("going on from byte %1").arg(kept.size()))) << rest.err.toStdString();
  EXPECT_EQ(readFile(target()), journal);
  EXPECT_EQ(QDir(output(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("j.dat")});
}

}  // namespace
}  // namespace ctltool
