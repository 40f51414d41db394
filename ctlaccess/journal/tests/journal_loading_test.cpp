/*
 * Writes a small generated journal into a temporary folder, loads it back, and checks the return
 * code, the message boxes raised and the history list. Most cases go through the fixture: file()
 * puts bytes on the disk, load() passes the path to LoadJournalFile, and a scripted box collection
 * records what the user would have seen. A load that succeeds returns 0, shows nothing and enters
 * the path in the history; one that fails returns 1, shows one box and leaves the history alone.
 * The header reader and the history list are also tested directly, without LoadJournalFile.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <QTemporaryDir>

#include "ctlaccess/journal/journal_loading.h"
#include "platform/cp1251_qt.h"
#include "tests/support/scripted_prompts.h"
#include "zarven/journal_generator.h"
#include "zarven/zarven.h"

namespace {

using namespace ctlaccess;
using platform::BoxType;

const QString kProgramPath = QStringLiteral("/opt/ctl/ctlaccess");

// The header and the data area are joined into one array, as they lie in a saved file. With one
// variable the header takes 292 bytes, so cuts such as left(84) or left(100) end inside the header
// and carry no records. The ten records hold 0, 1.5, 3 and so on up to 13.5.
QByteArray journalBytes() {
  zarven::JournalDescription description;
  description.controllerName = "Котельная №1";
  description.variables = {{1, zarven::VariableType::Float32, "T"}};
  zarven::RecordRun run;
  run.count = 10;
  run.start = zarven::RecordTime{2024, 3, 5, 10, 20, 30, 0};
  run.valueOf = [](uint32_t record, std::size_t) { return record * 1.5; };
  const zarven::Journal journal = zarven::buildJournal(description, run);
  QByteArray bytes(reinterpret_cast<const char*>(journal.header.data()), static_cast<qsizetype>(journal.header.size()));
  bytes.append(reinterpret_cast<const char*>(journal.data.data()), static_cast<qsizetype>(journal.data.size()));
  return bytes;
}

// The history works on entries_ by reference, so entries_ has to be declared before history_:
// members are built in declaration order and destroyed in reverse. Each test gets a fresh fixture,
// and with it an empty folder, list and box record.
class JournalLoadingTest : public ::testing::Test {
 protected:
  JournalLoadingTest() : history_(entries_, [] {}) {}

  // The QFile is destroyed on return, which flushes and closes it, so the bytes are on the disk
  // before a test loads the path.
  QString file(const QString& name, const QByteArray& contents) {
    const QString path = folder_.filePath(name);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(contents);
    return path;
  }
  int load(const QString& path) { return LoadJournalFile(path, history_, boxes_, kProgramPath); }

  QTemporaryDir folder_;
  testsupport::ScriptedMessageBoxes boxes_;
  QStringList entries_;
  JournalHistory history_;
};

TEST_F(JournalLoadingTest, ASavedJournalLoadsWithoutAMessage) {
  const QString path = file(QStringLiteral("журнал.dat"), journalBytes());
  EXPECT_EQ(load(path), 0);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(entries_, QStringList{path});
}

// The two cuts pin the limit from both sides. The 84-byte file loads although its header declares
// 292 bytes, so loading does not ask for a complete header. It also puts the one entry into the
// history that the last check still expects after the 83-byte file is refused.
TEST_F(JournalLoadingTest, EightyFourBytesPassTheSizeTestAndEightyThreeDoNot) {
  const QByteArray journal = journalBytes();
  EXPECT_EQ(load(file(QStringLiteral("84.dat"), journal.left(84))), 0);
  EXPECT_TRUE(boxes_.shown.empty());

  const QString small = file(QStringLiteral("83.dat"), journal.left(83));
  EXPECT_EQ(load(small), 1);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Файл \"%1\"\nмаловат для журнала!").arg(small));
  EXPECT_EQ(boxes_.shown[0].caption, kProgramPath);
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Warning);
  EXPECT_EQ(entries_.size(), 1);
}

TEST_F(JournalLoadingTest, AMissingFileCannotBeOpened) {
  const QString missing = folder_.filePath(QStringLiteral("нет такого.dat"));
  EXPECT_EQ(load(missing), 1);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Не могу открыть файл\n\"%1\"").arg(missing));
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  EXPECT_TRUE(entries_.isEmpty());
}

// Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so a loader
// that simply opened and read these names would hang here instead of failing an expectation.
TEST_F(JournalLoadingTest, WhatIsNotARegularFileCannotBeOpenedAndNeverBlocks) {
  const QString pipe = folder_.filePath(QStringLiteral("канал"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString folder = folder_.filePath(QStringLiteral("папка.dat"));
  ASSERT_TRUE(QDir().mkdir(folder));
  for (const QString& name : {pipe, folder, QStringLiteral("/dev/zero")}) {
    // Emptied on each pass, so that the size check counts the boxes of this name alone.
    boxes_.shown.clear();
    EXPECT_EQ(load(name), 1) << name.toStdString();
    ASSERT_EQ(boxes_.shown.size(), 1u) << name.toStdString();
    EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Не могу открыть файл\n\"%1\"").arg(name));
    EXPECT_EQ(boxes_.shown[0].type, BoxType::Error);
  }
  EXPECT_TRUE(entries_.isEmpty());
}

TEST_F(JournalLoadingTest, ADamagedHeaderStartShowsTheLibrarysText) {
  QByteArray journal = journalBytes();
  // XOR with 0xFF flips every bit, so the byte is sure to differ from the valid one whatever that
  // was.
  journal[0] = static_cast<char>(journal[0] ^ 0xFF);
  const QString path = file(QStringLiteral("bad.dat"), journal);
  EXPECT_EQ(load(path), 1);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  // The expected text is taken from the library's own check of the same 84 bytes, so the test does
  // not repeat its wording. The code must be nonzero, or there would be no error text to compare.
  const int32_t code = _zj_ChkHeadStart(reinterpret_cast<const uint8_t*>(journal.constData()), 84, nullptr);
  ASSERT_NE(code, 0);
  EXPECT_EQ(boxes_.shown[0].text,
            QStringLiteral(" %1\n\n Файл \"%2\"").arg(platform::fromCp1251(_zj_Err2str(code)), path));
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Warning);
  EXPECT_TRUE(entries_.isEmpty());
}

TEST(JournalHistory, NewestFirstNoDuplicatesAtMostTen) {
  QStringList entries;
  int changes = 0;
  JournalHistory history(entries, [&] { ++changes; });
  // Counting down makes f0 the last one added, so the list reads f0 to f9 from newest to oldest,
  // and the callback has run ten times.
  for (int i = 9; i >= 0; --i) history.AddToJournalHistory(QStringLiteral("f%1").arg(i));
  ASSERT_EQ(history.JournalHistoryCount(), 10);
  EXPECT_EQ(entries.front(), QStringLiteral("f0"));

  const QStringList before = entries;
  history.AddToJournalHistory(QStringLiteral("f0"));
  EXPECT_EQ(entries, before) << "entry 0 again leaves the list as it is";
  EXPECT_EQ(changes, 11) << "and is shown again, so the field shows entry 0";

  // A name already in the list moves to the front: f3 leaves its fourth place, f0 to f2 slide back
  // by one, and the count stays at ten.
  history.AddToJournalHistory(QStringLiteral("f3"));
  EXPECT_EQ(entries, (QStringList{"f3", "f0", "f1", "f2", "f4", "f5", "f6", "f7", "f8", "f9"}));

  history.AddToJournalHistory(QStringLiteral("new"));
  EXPECT_EQ(entries.size(), 10);
  EXPECT_EQ(entries.front(), QStringLiteral("new"));
  EXPECT_FALSE(entries.contains(QStringLiteral("f9"))) << "the oldest entry goes";

  history.AddToJournalHistory(QStringLiteral("F3"));
  EXPECT_EQ(entries[0], QStringLiteral("F3"));
  EXPECT_TRUE(entries.contains(QStringLiteral("f3"))) << "names differing in case are two entries";

  // An empty name is ignored, so F3 stays in front.
  history.AddToJournalHistory(QString());
  EXPECT_EQ(entries[0], QStringLiteral("F3"));
}

}  // namespace

namespace {

// The header length a journal of one variable declares.
constexpr qsizetype kOneVariableHeader = 256 + 36;

TEST_F(JournalLoadingTest, TheHeaderIsReadUpToItsDeclaredLengthAndNoFurther) {
  const QByteArray journal = journalBytes();
  const QString path = file(QStringLiteral("журнал.dat"), journal);
  // A data area of 64 MiB that is never there on the disk: reading it would show.
  ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 64LL << 20), 0);
  const auto header = ReadJournalFileHeader(path);
  ASSERT_TRUE(header);
  EXPECT_EQ(*header, journal.left(kOneVariableHeader));

  // 100 bytes pass the 84-byte limit but end before the declared 292, so the reader returns the
  // shorter content as a success and leaves the shortage to its caller.
  const QString cut = file(QStringLiteral("обрезан.dat"), journal.left(100));
  const auto cutHeader = ReadJournalFileHeader(cut);
  ASSERT_TRUE(cutHeader);
  EXPECT_EQ(*cutHeader, journal.left(100)) << "what the file holds; the journal library finds it short";
}

TEST_F(JournalLoadingTest, AFileThatFailsTheCheckGivesNoHeaderButTheCheckProblem) {
  const QString small = file(QStringLiteral("83.dat"), journalBytes().left(83));
  const auto header = ReadJournalFileHeader(small);
  ASSERT_FALSE(header);
  EXPECT_EQ(header.failure().fault, JournalFileProblem::Fault::TooSmall);
  EXPECT_EQ(JournalFileProblemText(header.failure(), small),
            QStringLiteral(" Файл \"%1\"\nмаловат для журнала!").arg(small));
}

}  // namespace
