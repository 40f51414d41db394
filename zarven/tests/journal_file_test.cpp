// Journal files as the programs open them: a clear message, never a hang, for
// whatever is not a whole journal; exports that never leave a half-written
// target.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/stat.h>

#include "tests/support/full_disk.h"
#include "tests/support/journal_writer.h"
#include "tests/support/sparse_journal.h"
#include "zarven/journal_file.h"

namespace {

using testsupport::JournalWriter;

// gtest builds a new fixture for each test, and with it a new temporary folder, so names such as
// "out.csv" can be reused across tests without clashing. The folder is removed when the fixture is
// destroyed.
class JournalFileTest : public ::testing::Test {
 protected:
  // Returns the full path, so a call can stand directly as the argument of openJournalFile.
  // WriteOnly truncates, so writing a name again replaces its content. The QFile closes as it goes
  // out of scope, which puts the bytes in the file before the caller opens it.
  QString write(const QString& name, const std::vector<uint8_t>& bytes) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }
  // A file that cannot be opened reads as empty. Comparing with "old" therefore fails both for a
  // deleted target and for an emptied one.
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir folder_;
};

TEST_F(JournalFileTest, AWholeJournalOpensWithTheInformationTabsSummary) {
  const auto opened = zarven::openJournalFile(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(7))));
  // ASSERT rather than EXPECT, because the lines below dereference the journal and must not run
  // without one.
  ASSERT_TRUE(opened.journal) << opened.problem.toStdString();
  EXPECT_TRUE(opened.problem.isEmpty());
  EXPECT_EQ(opened.journal->recordCount(), 7u);
  EXPECT_EQ(opened.versionText, QStringLiteral("ZRV-4.2"));
  EXPECT_EQ(opened.summaryLines.front(), QStringLiteral("К О Н Т Р О Л Л Е Р:  Котельная №3"));
  EXPECT_TRUE(opened.summaryLines.contains(QStringLiteral("   Число записей                       7")));
}

// Records here take 40 bytes, so dropping 50 bytes removes the ninth record and 10 bytes of the
// eighth. Seven whole records remain of the nine declared.
TEST_F(JournalFileTest, ACutShortJournalOpensWithItsWholeRecordsCounted) {
  std::vector<uint8_t> bytes = JournalWriter::write(testsupport::fiveTypeJournal(9));
  bytes.resize(bytes.size() - 50);
  const auto opened = zarven::openJournalFile(write("cut.dat", bytes));
  ASSERT_TRUE(opened.journal) << opened.problem.toStdString();
  EXPECT_EQ(zarven::recordsOfDeclaredText(*opened.journal), QStringLiteral("7 записей из 9"));
}

TEST_F(JournalFileTest, WhatIsNoJournalGetsAPlainMessageAndNeverAHang) {
  std::vector<uint8_t> damaged = JournalWriter::write(testsupport::fiveTypeJournal(3));
  // The byte lies past the 84-byte header start, so the start still passes its own check and only
  // the checksum of the whole header can fail.
  damaged[260] ^= 0x40;  // a variable's number
  const QString damagedPath = write("damaged.dat", damaged);
  const QString emptyPath = write("empty.dat", {});
  const QString fifo = folder_.filePath(QStringLiteral("pipe"));
  // Opening a pipe for reading normally blocks until a writer appears, and none does here. The
  // pipe must be recognised before such an open, or the test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString subfolder = folder_.filePath(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkdir(subfolder));

  struct Case {
    QString path;
    QString problem;
  };
  const Case cases[] = {
      {damagedPath,
       QStringLiteral("Заголовок журнала повреждён (не сходится контрольная сумма)\n\nФайл \"%1\"").arg(damagedPath)},
      {emptyPath, QStringLiteral("Заголовка журнала нет (0 байт)\n\nФайл \"%1\"").arg(emptyPath)},
      {fifo, QStringLiteral("\"%1\" — не обычный файл (канал, устройство или сокет): журнал читается только из файла")
                 .arg(fifo)},
      {subfolder, QStringLiteral("\"%1\" — папка, а не файл журнала").arg(subfolder)},
      {folder_.filePath(QStringLiteral("missing")),
       QStringLiteral("Не могу открыть файл\n\"%1\"\n(").arg(folder_.filePath(QStringLiteral("missing")))},
  };
  for (const Case& c : cases) {
    const auto opened = zarven::openJournalFile(c.path);
    EXPECT_FALSE(opened.journal) << c.path.toStdString();
    // Only the beginning is compared, because the text for the missing file goes on after the
    // bracket with a reason that is not fixed here.
    EXPECT_TRUE(opened.problem.startsWith(c.problem)) << opened.problem.toStdString();
  }
}

TEST_F(JournalFileTest, AnExportReplacesItsTargetWholeOrNotAtAll) {
  const auto opened = zarven::openJournalFile(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(3000))));
  ASSERT_TRUE(opened.journal);
  const zarven::JournalReader& journal = *opened.journal;
  const QString target = folder_.filePath(QStringLiteral("out.csv"));
  write("out.csv", {'o', 'l', 'd'});
  // Empty bounds on both sides select the whole journal. The same export runs against a failing
  // target, a working one and a string in memory, so the results can be compared.
  auto everything = [&journal](const zarven::ExportSink& sink) { return zarven::exportWithin(journal, {}, {}, sink); };

  {
    // The inner block destroys the full disk before the second export, which is expected to
    // succeed on the same target.
    testsupport::FullDisk full(4096);
    const auto written = zarven::writeExportFile(target, everything);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.failure().text.startsWith(QStringLiteral("Не могу записать файл")))
        << written.failure().text.toStdString();
    EXPECT_EQ(written.failure().fault, platform::FileFault::CannotWrite);
  }
  // The failed export must leave the earlier content, neither emptied nor partly overwritten.
  EXPECT_EQ(read(target), QByteArray("old"));

  const auto written = zarven::writeExportFile(target, everything);
  ASSERT_TRUE(written) << written.failure().text.toStdString();
  EXPECT_EQ(written->recordsWritten, 3000u);
  std::string expected;
  // The sink returns true to ask for the next piece. The pieces joined in memory are what the file
  // must hold byte for byte.
  everything([&expected](std::string_view piece) {
    expected += piece;
    return true;
  });
  EXPECT_EQ(read(target).toStdString(), expected);
  // Hidden is included so that a leftover temporary file whose name starts with a dot would also
  // show up in the list.
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("j.dat"), QStringLiteral("out.csv")}))
      << "no temporary file is left";

  // The parent folder does not exist, so the failure comes when the file is created, before any
  // record is written, and has a different text from the full disk's.
  const QString unwritable = folder_.filePath(QStringLiteral("no-such-folder/out.csv"));
  const auto refused = zarven::writeExportFile(unwritable, everything);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.failure().text.startsWith(QStringLiteral("Не могу создать файл")));
}

// A journal far larger than what the reader holds: the export reads each
// byte of the file once, a window at a time, and holds no more than a window
// whatever the file's size.
TEST_F(JournalFileTest, AnExportStreamsALargeJournalInBoundedMemory) {
  // The shape has no records of its own; they come one by one from the callback below. With 65535
  // bytes to a record, 2048 records make 134,215,680 bytes, just over the 128,000,000 checked
  // below.
  testsupport::WrittenJournal shape = testsupport::fiveTypeJournal(0);
  shape.recordSize = 65535;
  constexpr std::size_t kRecords = 2048;  // 128 MiB
  const testsupport::WrittenJournal values = testsupport::fiveTypeJournal(kRecords);
  const QString path = folder_.filePath(QStringLiteral("large.dat"));
  ASSERT_TRUE(
      testsupport::writeSparseJournal(path, shape, kRecords, [&values](std::size_t i) { return values.records[i]; }));
  const qint64 fileSize = QFileInfo(path).size();
  ASSERT_GT(fileSize, 128'000'000);

  const auto opened = zarven::openJournalFile(path);
  ASSERT_TRUE(opened.journal) << opened.problem.toStdString();
  std::size_t lines = 0;
  std::string last;
  const zarven::ExportResult result = zarven::exportWithin(*opened.journal, {}, {}, [&](std::string_view piece) {
    lines += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
    // Searching from size - 2 skips the newline that ends the piece and finds the one before it. A
    // piece of a single line finds none, and npos + 1 wraps to 0, which keeps the whole piece.
    // This relies on pieces that end at a line's end.
    last = piece.substr(piece.rfind('\n', piece.size() - 2) + 1);
    return true;
  });
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.recordsWritten, kRecords);
  // One line of column headings comes before the records.
  EXPECT_EQ(lines, kRecords + 1);
  // Record 2048 is 2047 steps of 2.5 s after midnight: 5117.5 s, or 01:25:17.500. The values
  // include the largest Int32 and UInt32 and a negative zero, whose sign must survive.
  EXPECT_EQ(last, "2048,2024-01-01T01:25:17.500,-1,40000,2147483647,4294967295,-0\r\n");

  const zarven::ReadingCost cost = opened.journal->cost();
  EXPECT_LE(cost.bytesHeld, 512u * 1024) << "a window of records, not the file";
  EXPECT_LE(cost.bytesRead, static_cast<uint64_t>(fileSize)) << "each byte read once";
  // The lower bound allows at most one record's length to stay unread, so the export must really
  // have gone through the file.
  EXPECT_GE(cost.bytesRead, static_cast<uint64_t>(fileSize) - 65535);
}

// The file cut while its journal is open: the export says it could not read
// the journal to its end, and the target is left as it was.
TEST_F(JournalFileTest, AJournalCutWhileOpenFailsItsExportAndLeavesTheTarget) {
  const QString path = write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(30000)));
  const auto opened = zarven::openJournalFile(path);
  ASSERT_TRUE(opened.journal);
  // 30000 records of 40 bytes need 1,200,000 bytes and the cut leaves 614,400. The header and
  // about half the records can still be read, so the failure comes in the middle of the export.
  ASSERT_TRUE(QFile::resize(path, 600 * 1024));
  const QString target = folder_.filePath(QStringLiteral("out.csv"));
  write("out.csv", {'o', 'l', 'd'});
  const auto written = zarven::writeExportFile(
      target, [&](const zarven::ExportSink& sink) { return zarven::exportWithin(*opened.journal, {}, {}, sink); });
  ASSERT_FALSE(written);
  // The fault tells a journal that cannot be read from a target that cannot be written, although
  // both surface through writeExportFile.
  EXPECT_EQ(written.failure().fault, platform::FileFault::CannotRead);
  EXPECT_TRUE(written.failure().text.contains(QStringLiteral("не читается до конца")))
      << written.failure().text.toStdString();
  EXPECT_EQ(read(target), QByteArray("old"));
  EXPECT_TRUE(opened.journal->readFailed());
}

}  // namespace
