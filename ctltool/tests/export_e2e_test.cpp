// `ctltool export` as a script meets it: the real binary alone in a folder of
// its own, without the link library it never needs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

#include "ctltool/exit_codes.h"
#include "tests/support/journal_writer.h"
#include "tests/support/sparse_journal.h"
#include "zarven/journal_export.h"

namespace ctltool {
namespace {

using testsupport::JournalWriter;

// out stays bytes, because it is compared byte for byte with expected(); err is decoded, because
// messages are searched in it as text.
struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QString err;
};

class ExportTest : public ::testing::Test {
 protected:
  ExportTest() { QFile::copy(QStringLiteral(CTLTOOL_PATH), program_.filePath(QStringLiteral("ctltool"))); }

  ToolRun run(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ZRV_DIR", "ZRVCLNK_INI", "DISPLAY", "WAYLAND_DISPLAY"}) {
      environment.remove(QString::fromLatin1(name));
    }
    // HOME is the folder of the test files, so anything the tool left in its home would appear
    // when a test lists that folder.
    environment.insert(QStringLiteral("HOME"), files_.path());
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program_.filePath(QStringLiteral("ctltool")), QStringList{QStringLiteral("export")} + arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << "ctltool export must end by itself";
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
  }

  QString file(const QString& name) const { return files_.filePath(name); }
  // Returns the full path, so a call can stand among the arguments of run(). A file of that name
  // is replaced.
  QString write(const QString& name, const std::vector<uint8_t>& bytes) const {
    QFile out(file(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return file(name);
  }
  static QByteArray read(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  // The export the library makes of the same bytes in this process.
  static QByteArray expected(const std::vector<uint8_t>& bytes, const std::vector<std::size_t>& records,
                             zarven::ExportOptions options = {}) {
    int32_t code = 0;
    // The result is dereferenced below without a look at code, so bytes must have a header that
    // the reader accepts; data cut short still count.
    const auto journal = zarven::JournalReader::read(bytes, code);
    std::string text;
    zarven::exportRecords(*journal, records, options, [&text](std::string_view piece) {
      text += piece;
      return true;
    });
    return QByteArray::fromStdString(text);
  }

  QTemporaryDir program_;
  QTemporaryDir files_;
};

TEST_F(ExportTest, WritesTheRecordsToTheFileOrStandardOutputWithoutTheLinkLibrary) {
  const auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(500));
  const QString journal = write("j.dat", bytes);
  std::vector<std::size_t> all(500);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;

  const ToolRun toFile = run({journal, QStringLiteral("-o"), file(QStringLiteral("j.csv"))});
  EXPECT_EQ(toFile.exitCode, ExitDone) << toFile.err.toStdString();
  EXPECT_TRUE(toFile.err.isEmpty()) << toFile.err.toStdString();
  EXPECT_EQ(read(file(QStringLiteral("j.csv"))), expected(bytes, all));
  // A literal check, since expected() would agree with a mistake in the format that the library
  // itself made.
  EXPECT_TRUE(read(file(QStringLiteral("j.csv"))).startsWith("record,time,Давление,"));

  const ToolRun toOutput = run({QStringLiteral("--format"), QStringLiteral("jsonl"), journal});
  EXPECT_EQ(toOutput.exitCode, ExitDone) << toOutput.err.toStdString();
  EXPECT_EQ(toOutput.out, expected(bytes, all, {zarven::ExportFormat::Jsonl, false}));

  // Records lie 2.5 s apart from 00:00:00, so record 2 is at 5.0 s, 3 at 7.5 s and 4 at 10.0 s.
  // Both bounds are inclusive, which leaves exactly {2, 3, 4}. The two options also use two
  // accepted spellings, a space or a T between date and time, without and with milliseconds.
  const ToolRun excel = run({journal, QStringLiteral("--excel"), QStringLiteral("--from"),
                             QStringLiteral("2024-01-01 00:00:05"), QStringLiteral("--to"),
                             QStringLiteral("2024-01-01T00:00:10.000")});
  EXPECT_EQ(excel.exitCode, ExitDone) << excel.err.toStdString();
  EXPECT_EQ(excel.out, expected(bytes, {2, 3, 4}, {zarven::ExportFormat::Csv, true}));
}

TEST_F(ExportTest, DataCutShortAreExportedWholeRecordsAndEndWithExitCodeFive) {
  auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(9));
  // Fifty bytes cost two of the nine records, which needs records of 25 to 49 bytes: 24-byte ones
  // would lose a third, 50-byte ones just one.
  bytes.resize(bytes.size() - 50);
  const ToolRun cut = run({write("cut.dat", bytes), QStringLiteral("-o"), file(QStringLiteral("cut.csv"))});
  EXPECT_EQ(cut.exitCode, ExitFileNotWritten);
  EXPECT_TRUE(cut.err.contains(QStringLiteral("data cut short, 7 of 9 records exported"))) << cut.err.toStdString();
  // The exit code reports the loss, yet the whole records before the cut are kept in the target
  // file.
  EXPECT_EQ(read(file(QStringLiteral("cut.csv"))), expected(bytes, {0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ExportTest, WhatIsNoJournalEndsWithAMessageAndNoFile) {
  auto damaged = JournalWriter::write(testsupport::fiveTypeJournal(3));
  damaged[100] ^= 1;
  const QString fifo = file(QStringLiteral("pipe"));
  // Opening a pipe for reading blocks until a writer comes, and none does here. A tool that opened
  // it in the plain way would hang until the 30 s limit in run().
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QDir(files_.path()).mkdir(QStringLiteral("folder")));
  struct Case {
    QString journal;
    QString message;
  };
  const Case cases[] = {
      {write("damaged.dat", damaged), QStringLiteral("Заголовок журнала повреждён")},
      {write("empty.dat", {}), QStringLiteral("Заголовка журнала нет (0 байт)")},
      {file(QStringLiteral("folder")), QStringLiteral("is a folder, not a journal file")},
      {fifo, QStringLiteral("is no regular file")},
  };
  for (const Case& c : cases) {
    const ToolRun refused = run({c.journal, QStringLiteral("-o"), file(QStringLiteral("out.csv"))});
    EXPECT_EQ(refused.exitCode, ExitFileNotWritten) << c.journal.toStdString();
    EXPECT_TRUE(refused.err.contains(c.message)) << refused.err.toStdString();
    // The cases share one target name, and none of them may leave a file there, not even an empty
    // one.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("out.csv"))));
  }
}

TEST_F(ExportTest, AnExistingFileIsReplacedOnlyWithForceAndBadUsageIsRefused) {
  const QString journal = write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(3)));
  const QString target = write("old.csv", {'o', 'l', 'd'});
  EXPECT_EQ(run({journal, QStringLiteral("-o"), target}).exitCode, ExitFileNotWritten);
  EXPECT_EQ(read(target), QByteArray("old"));
  EXPECT_EQ(run({journal, QStringLiteral("-o"), target, QStringLiteral("--force")}).exitCode, ExitDone);
  EXPECT_TRUE(read(target).startsWith("record,time,"));
  // entryList() sorts by name, so the order is fixed. Hidden files are included, so a temporary
  // file left beside the target would make the lists differ.
  EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("j.dat"), QStringLiteral("old.csv")}));

  // In order: no journal named, an unknown format, a day that even the leap year 2024 lacks,
  // --excel with a format that is not CSV, and an option that export doesn't take.
  for (const QStringList& bad : {QStringList{}, QStringList{journal, QStringLiteral("--format"), QStringLiteral("xml")},
                                 QStringList{journal, QStringLiteral("--from"), QStringLiteral("2024-02-30 00:00:00")},
                                 QStringList{journal, QStringLiteral("--format"), QStringLiteral("jsonl"),
                                             QStringLiteral("--excel")},
                                 QStringList{journal, QStringLiteral("--net"), QStringLiteral("33")}}) {
    const ToolRun refused = run(bad);
    EXPECT_EQ(refused.exitCode, ExitBadUsage) << bad.join(u' ').toStdString();
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("ctltool: "))) << refused.err.toStdString();
  }
  // Asking for help is no error: it ends with ExitDone and prints to standard output, unlike the
  // refusals above, which print to standard error.
  const ToolRun help = run({QStringLiteral("--help")});
  EXPECT_EQ(help.exitCode, ExitDone);
  EXPECT_TRUE(help.out.contains("export FILE [-o FILE]"));
}

// Options stand anywhere, before the command too; a date alone is the start
// of its day.
TEST_F(ExportTest, OptionsStandBeforeTheCommandAndADateAloneIsTheStartOfItsDay) {
  // 500 records 2.5 s apart from 2024-01-01 00:00:00.000.
  const auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(500));
  const QString journal = write("j.dat", bytes);
  const QString target = write("old.csv", {'o', 'l', 'd'});
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  process.setProcessEnvironment(environment);
  // run() puts export first, so this test starts the process itself to get options in front of the
  // command. --force is needed because the target already exists.
  process.start(program_.filePath(QStringLiteral("ctltool")),
                {QStringLiteral("--force"), QStringLiteral("--to"), QStringLiteral("2024-01-01"), QStringLiteral("export"),
                 journal, QStringLiteral("-o"), target});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), ExitDone) << process.readAllStandardError().toStdString();
  // Record 0 lies exactly on the bound and is kept; record 1, at 2.5 s, is out. Were the date read
  // as the whole day, all 500 records would come, as the last is at 00:20:47.500.
  EXPECT_EQ(read(target), expected(bytes, {0})) << "--to a date alone: up to that day's 00:00:00.000";
}

// A range that holds no record ends with its own exit code and says what the
// journal holds; the header line is still written.
TEST_F(ExportTest, ARangeWithoutRecordsEndsWithExitCodeSeven) {
  const auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(20));
  const QString journal = write("j.dat", bytes);
  // Twenty records end at 47.5 s on 2024-01-01, so none reaches --from, though record 0 sits right
  // on --to.
  const ToolRun reversed = run({journal, QStringLiteral("--from"), QStringLiteral("2024-01-02"), QStringLiteral("--to"),
                                QStringLiteral("2024-01-01")});
  EXPECT_EQ(reversed.exitCode, ExitNothingExported) << reversed.err.toStdString();
  EXPECT_TRUE(reversed.err.contains(QStringLiteral("lies after --to"))) << reversed.err.toStdString();
  EXPECT_EQ(reversed.out, expected(bytes, {}));
  // Here the range is in order but starts after the last record, so the message names the
  // journal's own start instead.
  const ToolRun later = run({journal, QStringLiteral("--from"), QStringLiteral("2030-01-01")});
  EXPECT_EQ(later.exitCode, ExitNothingExported) << later.err.toStdString();
  EXPECT_TRUE(later.err.contains(QStringLiteral("holds records from 2024-01-01T00:00:00.000"))) << later.err.toStdString();
}

// What stands at -o is never replaced or written through: a named pipe, a
// device node, a link (dangling or not, --force or not). "-" is standard
// output.
TEST_F(ExportTest, APipeADeviceOrALinkAtTheTargetIsRefusedAndADashIsStandardOutput) {
  const auto bytes = JournalWriter::write(testsupport::fiveTypeJournal(3));
  const QString journal = write("j.dat", bytes);
  const QString fifo = file(QStringLiteral("pipe"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString elsewhere = file(QStringLiteral("elsewhere.csv"));
  const QString dangling = file(QStringLiteral("dangling.csv"));
  // link() takes the target first and the new link second. elsewhere.csv is not made, so this link
  // dangles.
  ASSERT_TRUE(QFile::link(elsewhere, dangling));
  const QString kept = write("kept.csv", {'k', 'e', 'p', 't'});
  const QString linked = file(QStringLiteral("linked.csv"));
  ASSERT_TRUE(QFile::link(kept, linked));
  struct Case {
    QString target;
    const char* message;
  };
  // A device node of the test's own (the null device's numbers), where this
  // user may make one: the system's own is not put at stake.
  const QString device = file(QStringLiteral("null"));
  // Making a device node needs a privilege that ordinary users lack; when mknod fails, the device
  // case is left out and the rest still runs.
  const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::vector<Case> cases{{fifo, "is not a regular file"}, {dangling, "is a symbolic link"}, {linked, "is a symbolic link"}};
  if (haveDevice) cases.push_back({device, "is not a regular file"});
  for (const Case& c : cases) {
    for (const QStringList& force : {QStringList{}, QStringList{QStringLiteral("--force")}}) {
      const ToolRun refused = run(QStringList{journal, QStringLiteral("-o"), c.target} + force);
      EXPECT_EQ(refused.exitCode, ExitFileNotWritten) << c.target.toStdString();
      EXPECT_TRUE(refused.err.contains(QString::fromLatin1(c.message))) << refused.err.toStdString();
    }
  }
  struct stat info {};
  // lstat looks at the entry itself. A tool that wrote a temporary file and renamed it over the
  // target would leave a regular file here.
  ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  if (haveDevice) {
    ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
  }
  // Writing through the dangling link would have created this file; the next two lines check that
  // the other link was neither written through nor replaced.
  EXPECT_FALSE(QFile::exists(elsewhere));
  EXPECT_EQ(read(kept), QByteArray("kept"));
  EXPECT_TRUE(QFileInfo(linked).isSymLink());

  const ToolRun dash = run({journal, QStringLiteral("-o"), QStringLiteral("-")});
  EXPECT_EQ(dash.exitCode, ExitDone) << dash.err.toStdString();
  EXPECT_EQ(dash.out, expected(bytes, {0, 1, 2}));
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("-"))));
}

// Names a spreadsheet would run as formulas are written as text, in plain
// CSV and for Excel alike; numbers stay numbers.
TEST_F(ExportTest, FormulaLikeNamesAreExportedQuotedAsText) {
  testsupport::WrittenJournal written = testsupport::fiveTypeJournal(2);
  written.variables[0].nameCp1251 = "=1+1";
  written.variables[1].nameCp1251 = "@SUM(A1)";
  written.variables[2].nameCp1251 = "+CONCAT(\"A\";\"B\")";
  written.variables[3].nameCp1251 = "-2";
  const QString journal = write("formulas.dat", JournalWriter::write(written));
  for (const QStringList& format : {QStringList{}, QStringList{QStringLiteral("--excel")}}) {
    const ToolRun exported = run(QStringList{journal} + format);
    ASSERT_EQ(exported.exitCode, ExitDone) << exported.err.toStdString();
    const QList<QByteArray> lines = exported.out.split('\n');
    const QByteArray header = lines.value(0).trimmed();
    // Quotes go first, because a quoted cell begins with a quote that would hide the sign behind
    // it. In the --excel output the split also cuts +CONCAT("A";"B") at its semicolon, but the
    // second piece, B), starts with none of the signs.
    for (const QByteArray& cell : QByteArray(header).replace('"', "").split(format.isEmpty() ? ',' : ';')) {
      EXPECT_FALSE(cell.startsWith('=') || cell.startsWith('+') || cell.startsWith('-') || cell.startsWith('@'))
          << header.toStdString();
    }
    EXPECT_TRUE(header.contains("'=1+1")) << header.toStdString();
    EXPECT_TRUE(header.contains("'@SUM(A1)")) << header.toStdString();
    EXPECT_TRUE(header.contains("'-2")) << header.toStdString();
    // The first record's i16 value is the lowest: a negative number, unquoted.
    EXPECT_TRUE(lines.value(1).contains("-32768")) << lines.value(1).toStdString();
    // The guard goes on names alone: an apostrophe here would turn the number into text.
    EXPECT_FALSE(lines.value(1).contains("'-32768")) << lines.value(1).toStdString();
  }
}

// A journal of a gigabyte is exported with no more address space than a
// tenth of it: the records are read in windows and the export streams. The
// limit is on what the process may map, whatever it reads, not on how fast.
// AddressSanitizer maps terabytes of shadow memory, so its build skips this.
TEST_F(ExportTest, AGigabyteJournalIsExportedWithinAHundredMegabytesOfAddressSpaceBeyondTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves its shadow memory as address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  // GCC defines __SANITIZE_ADDRESS__, Clang answers through __has_feature. The call stands in an
  // #if of its own, because a preprocessor that doesn't know it can't parse it even behind
  // defined().
  GTEST_SKIP() << "AddressSanitizer reserves its shadow memory as address space";
#endif
#endif
  constexpr uint16_t kRecordSize = 65535;
  // 2^30 / 65535 is 16384, which falls 16384 bytes short of a gigabyte; the added record makes
  // 16385 and 1073790975 bytes.
  constexpr std::size_t kRecords = (std::size_t{1} << 30) / kRecordSize + 1;
  testsupport::WrittenJournal shape = testsupport::fiveTypeJournal(0);
  shape.recordSize = kRecordSize;
  const testsupport::WrittenJournal values = testsupport::fiveTypeJournal(11);
  const QString journal = file(QStringLiteral("large.dat"));
  // The records repeat in a cycle of 11, so record 12 has the values of record 1, and the test
  // keeps just eleven in memory.
  ASSERT_TRUE(testsupport::writeSparseJournal(journal, shape, kRecords,
                                              [&values](std::size_t i) { return values.records[i % 11]; }));
  ASSERT_GE(QFileInfo(journal).size(), qint64{1} << 30);

  // What a small export maps, and a hundred megabytes more for the large one.
  auto exportUnder = [&](const QString& from, const QString& to, rlim_t addressSpace) {
    QProcess process;
    // The modifier runs in the child between fork and exec, so the limit binds ctltool and not the
    // test, which later reads the whole CSV into memory.
    process.setChildProcessModifier([addressSpace] {
      const rlimit limit{addressSpace, addressSpace};
      ::setrlimit(RLIMIT_AS, &limit);
    });
    process.start(program_.filePath(QStringLiteral("ctltool")), {QStringLiteral("export"), from, QStringLiteral("-o"), to});
    EXPECT_TRUE(process.waitForFinished(300000));
    return ToolRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, {},
                   QString::fromUtf8(process.readAllStandardError())};
  };
  const QString small = write("small.dat", JournalWriter::write(testsupport::fiveTypeJournal(11)));
  rlim_t base = rlim_t{64} << 20;
  // The limit doubles from 64 MiB until the small export succeeds, or up to 8 GiB: if 64 and 128
  // fail and 256 works, the large export gets 356 MiB.
  while (exportUnder(small, file(QStringLiteral("small.csv")), base).exitCode != ExitDone && base < (rlim_t{8} << 30)) {
    // A file left by a failed run would make the next one refuse, as no --force is given.
    QFile::remove(file(QStringLiteral("small.csv")));
    base *= 2;
  }
  const ToolRun large = exportUnder(journal, file(QStringLiteral("large.csv")), base + (rlim_t{100} << 20));
  ASSERT_EQ(large.exitCode, ExitDone) << "with " << (base >> 20) << " MiB + 100 MiB: " << large.err.toStdString();
  const QByteArray csv = read(file(QStringLiteral("large.csv")));
  // 16385 records and the header make 16386 line ends.
  EXPECT_EQ(csv.count('\n'), static_cast<qsizetype>(kRecords) + 1) << "the header line and every record";
}

}  // namespace
}  // namespace ctltool
