// Journal files as the programs open them: a clear message, never a hang, for
// whatever is not a whole journal; exports that never leave a half-written
// target.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "tests/support/full_disk.h"
#include "tests/support/journal_writer.h"
#include "zarven/journal_file.h"

namespace {

using testsupport::JournalWriter;

class JournalFileTest : public ::testing::Test {
 protected:
  QString write(const QString& name, const std::vector<uint8_t>& bytes) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir folder_;
};

TEST_F(JournalFileTest, AWholeJournalOpensWithTheInformationTabsSummary) {
  const auto opened = zarven::openJournalFile(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(7))));
  ASSERT_TRUE(opened.journal) << opened.problem.toStdString();
  EXPECT_TRUE(opened.problem.isEmpty());
  EXPECT_EQ(opened.journal->recordCount(), 7u);
  EXPECT_EQ(opened.versionText, QStringLiteral("ZRV-4.2"));
  EXPECT_EQ(opened.summaryLines.front(), QStringLiteral("К О Н Т Р О Л Л Е Р:  Котельная №3"));
  EXPECT_TRUE(opened.summaryLines.contains(QStringLiteral("   Число записей                       7")));
}

TEST_F(JournalFileTest, ACutShortJournalOpensWithItsWholeRecordsCounted) {
  std::vector<uint8_t> bytes = JournalWriter::write(testsupport::fiveTypeJournal(9));
  bytes.resize(bytes.size() - 50);
  const auto opened = zarven::openJournalFile(write("cut.dat", bytes));
  ASSERT_TRUE(opened.journal) << opened.problem.toStdString();
  EXPECT_EQ(zarven::recordsOfDeclaredText(*opened.journal), QStringLiteral("7 записей из 9"));
}

TEST_F(JournalFileTest, WhatIsNoJournalGetsAPlainMessageAndNeverAHang) {
  std::vector<uint8_t> damaged = JournalWriter::write(testsupport::fiveTypeJournal(3));
  damaged[260] ^= 0x40;  // a variable's number
  const QString damagedPath = write("damaged.dat", damaged);
  const QString emptyPath = write("empty.dat", {});
  const QString fifo = folder_.filePath(QStringLiteral("pipe"));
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
    EXPECT_TRUE(opened.problem.startsWith(c.problem)) << opened.problem.toStdString();
  }
}

TEST_F(JournalFileTest, AnExportReplacesItsTargetWholeOrNotAtAll) {
  const auto opened = zarven::openJournalFile(write("j.dat", JournalWriter::write(testsupport::fiveTypeJournal(3000))));
  ASSERT_TRUE(opened.journal);
  const zarven::JournalReader& journal = *opened.journal;
  const QString target = folder_.filePath(QStringLiteral("out.csv"));
  write("out.csv", {'o', 'l', 'd'});

  {
    testsupport::FullDisk full(4096);
    const auto written = zarven::writeExportFile(target, journal, zarven::allRecords(journal), {});
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.failure().text.startsWith(QStringLiteral("Не могу записать файл")))
        << written.failure().text.toStdString();
  }
  EXPECT_EQ(read(target), QByteArray("old"));

  EXPECT_TRUE(zarven::writeExportFile(target, journal, zarven::allRecords(journal), {}));
  std::string expected;
  zarven::exportRecords(journal, zarven::allRecords(journal), {}, [&expected](std::string_view piece) {
    expected += piece;
    return true;
  });
  EXPECT_EQ(read(target).toStdString(), expected);
  EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{QStringLiteral("j.dat"), QStringLiteral("out.csv")}))
      << "no temporary file is left";

  const QString unwritable = folder_.filePath(QStringLiteral("no-such-folder/out.csv"));
  const auto refused = zarven::writeExportFile(unwritable, journal, {}, {});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.failure().text.startsWith(QStringLiteral("Не могу создать файл")));
}

}  // namespace
