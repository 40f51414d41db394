/*
 * Runs the journal download from the button's function down to the files on disk, with a scripted
 * controller in place of the link and scripted answers in place of the user. The fixture builds a
 * program state over temporary folders; a test fills the controller's two areas, queues the
 * answers to the message boxes in the order they will appear, calls download(), then checks the
 * files, boxes, frames and history. The link script is shared by all the tests here, so the
 * fixture resets it before each one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ctlaccess/journal/journal_download.h"
#include "ctlaccess/transfer/save_step.h"
#include "tests/support/scripted_link.h"
#include "tests/support/full_disk.h"
#include "tests/support/scripted_prompts.h"
#include "wire/payloads.h"

namespace {

using namespace ctlaccess;
using platform::BoxAnswer;
using platform::BoxType;
using Bytes = std::vector<uint8_t>;

// A controller with a journal: area sizes and portions from two byte runs.
struct FakeController {
  Bytes header;
  Bytes data;
  // At -1 no portion is cut short.
  int shortAfterPortions = -1;  // this many portions come back whole, then one short
  int portions = 0;

  scripted::Answer operator()(const Bytes& frame) {
    const uint16_t area = wire::get16(frame, wire::kNumberOffset);
    // Any area other than the header's is answered from the data run.
    const Bytes& bytes = area == AreaJournalHeader ? header : data;
    if (frame[wire::kFunctionOffset] == static_cast<uint8_t>(wire::FunctionCode::AreaSize)) {
      return {0, wire::areaSizeAnswer(frame, static_cast<uint32_t>(bytes.size()))};
    }
    uint16_t count = wire::get16(frame, wire::kCountOffset);
    const uint32_t offset = wire::get32(frame, wire::kPortionOffsetOffset);
    // The count before the increment is compared, so with 1 the first portion is whole and the
    // second lacks one byte. While the feature is off, portions is not counted at all.
    if (shortAfterPortions >= 0 && portions++ >= shortAfterPortions) --count;
    // The request must lie within the run, as the offset and count are used just as the frame
    // gives them.
    const auto from = bytes.begin() + offset;
    return {0, wire::portionAnswer(frame, Bytes(from, from + count))};
  }
};

class RecordingView final : public TransferView {
 public:
  void setPanelVisible(bool visible) override { panelVisible = visible; }
  // Every text is kept in order, so a test can look for one shown in passing as well as for the
  // last.
  void setInfoText(const QString& text) override { infoTexts.push_back(text); }
  void setTimeText(const QString&) override {}
  void setBarMaximum(int maximum) override { barMaximum = maximum; }
  void setBarPosition(int position) override { barPosition = position; }
  void stepBar() override { ++barPosition; }

  bool panelVisible = false;
  std::vector<QString> infoTexts;
  int barMaximum = 0;
  int barPosition = 0;
};

class CountingView final : public ProgramView {
 public:
  void refreshLinkPanel() override { ++refreshes; }
  int refreshes = 0;
};

// Each byte is 7 more than the one before, modulo 256: seed 1 gives 1, 8, 15. A lost or doubled
// byte therefore shows in a comparison, and different seeds keep the header and the data apart.
Bytes bytesOf(int count, int seed) {
  Bytes bytes(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 7 + seed);
  return bytes;
}

// Members are built in the order declared, so the folders, boxes, dialogs and views must stay
// above state_, whose host takes their addresses and the program path. The references below it
// look into the live state, so tests see each change without fetching it again.
class JournalDownloadTest : public ::testing::Test {
 protected:
  JournalDownloadTest() {
    scripted::script() = {};
    // Passed by reference, so that areas a test fills in later are the ones the link answers from;
    // a copy would stay empty.
    scripted::script().controller = std::ref(controller_);
    dialogs_.name = target();
    state_.Start();
    // Reset after Start, so that a test counts only the refreshes its own actions cause.
    programView_.refreshes = 0;
  }

  QString target() const { return out_.filePath(QStringLiteral("журнал.dat")); }
  // The staging file's name in the run's folder under tmp_.
  QString stagingName() const { return staging_.BuildTempFileName(kFileNameRoom); }
  QString programPath() const { return program_.filePath(QStringLiteral("ctlaccess")); }
  // A file that cannot be opened and an empty file both come back empty, so tests that must tell
  // them apart also ask whether the file exists.
  static Bytes readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = file.readAll();
    return Bytes(all.begin(), all.end());
  }
  void download(bool headOnly = false) { SBtnJurLinkClick(state_, headOnly); }
  // Counts the recorded frames by their function code, over everything sent since the frames were
  // last cleared.
  std::size_t requestsOf(wire::FunctionCode code) const {
    const auto& frames = scripted::script().frames;
    return static_cast<std::size_t>(std::count_if(frames.begin(), frames.end(), [code](const Bytes& f) {
      return f[wire::kFunctionOffset] == static_cast<uint8_t>(code);
    }));
  }
  std::size_t portionRequests() const { return requestsOf(wire::FunctionCode::AreaPortion); }
  std::size_t sizeRequests() const { return requestsOf(wire::FunctionCode::AreaSize); }

  QTemporaryDir program_;
  QTemporaryDir tmp_;
  QTemporaryDir out_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::CountingPendingMessages pending_;
  testsupport::ScriptedFileDialogs dialogs_;
  RecordingView view_;
  CountingView programView_;
  ProgramState state_{ProgramHost{platform::ProgramLocation::fromPath(programPath()), &boxes_, &pending_, &dialogs_,
                                  &view_, &programView_, scripted::bind, [this] { return tmp_.path() + u'/'; }}};
  LinkContext& context_ = state_.link;
  LinkSettings& settings_ = state_.linkSettings;
  StagingFile& staging_ = state_.staging();
  QStringList& historyEntries_ = state_.journalHistoryEntries;
  const LastJournal& last_ = state_.lastJournal();
  const int& refreshes_ = programView_.refreshes;
  FakeController controller_;
};

// The complete path: both areas end up in one file, header first, and the staging file is gone
// afterwards.
TEST_F(JournalDownloadTest, AFullDownloadSavesHeaderThenDataAndEntersTheHistory) {
  controller_.header = bytesOf(300, 1);
  controller_.data = bytesOf(5000, 2);
  boxes_.answer({BoxAnswer::Yes});
  download();

  Bytes expected = controller_.header;
  expected.insert(expected.end(), controller_.data.begin(), controller_.data.end());
  EXPECT_EQ(readFile(target()), expected);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("Записать журнал в файл"));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess"));
  EXPECT_EQ(boxes_.shown[0].type, BoxType::Question);
  EXPECT_EQ(dialogs_.titles, std::vector<QString>{QStringLiteral("Запись журнала в файл")});
  EXPECT_EQ(view_.infoTexts.back(), QStringLiteral("Заголовок 300, данные 5000"));
  EXPECT_NE(std::find(view_.infoTexts.begin(), view_.infoTexts.end(), QStringLiteral("Заголовок 300 [300]")),
            view_.infoTexts.end());
  // The figure in brackets counts the current phase alone: after the 300 header bytes, the first
  // data portion shows 1024, not 1324.
  EXPECT_NE(std::find(view_.infoTexts.begin(), view_.infoTexts.end(), QStringLiteral("Заголовок 300, данные 5000 [1024]")),
            view_.infoTexts.end());
  EXPECT_EQ(historyEntries_, QStringList{target()});
  EXPECT_EQ(last_.LastJournalFile, target());
  EXPECT_EQ(journalStateLook(last_, context_).sizeText, QStringLiteral("Заголовок 300, данные 5000"));
  EXPECT_FALSE(QFile::exists(stagingName()));
  EXPECT_FALSE(staging_.TempFileHeld());
  EXPECT_EQ(context_.Busy, 0);
  EXPECT_FALSE(view_.panelVisible);
  EXPECT_EQ(refreshes_, 2);
  EXPECT_EQ(view_.barMaximum, 6);  // 5300 bytes in portions of 1024
}

// The controller does have 100 bytes of data here, so a stray data request would show in the count
// of size requests or in the saved file.
TEST_F(JournalDownloadTest, HeaderOnlyAsksOneSizeAndSavesTheHeaderAlone) {
  controller_.header = bytesOf(100, 3);
  controller_.data = bytesOf(100, 4);
  boxes_.answer({BoxAnswer::Yes});
  download(true);
  EXPECT_EQ(sizeRequests(), 1u);
  EXPECT_EQ(readFile(target()), controller_.header);
  EXPECT_EQ(view_.infoTexts.back(), QStringLiteral("Заголовок 100"));
  EXPECT_EQ(journalStateLook(last_, context_).sizeText, QStringLiteral("Заголовок 100"));
  EXPECT_EQ(last_.LastJournalDataSize, 0u);
}

TEST_F(JournalDownloadTest, EmptyDataAreasGiveTheirOwnTexts) {
  controller_.header = bytesOf(90, 5);
  boxes_.answer({BoxAnswer::Yes});
  download();
  EXPECT_EQ(sizeRequests(), 2u);
  // The two texts differ on purpose: the transfer's closing line names the empty data area, while
  // the tab's line leaves it out.
  EXPECT_EQ(view_.infoTexts.back(), QStringLiteral("Заголовок 90, данные 0"));
  EXPECT_EQ(journalStateLook(last_, context_).sizeText, QStringLiteral("Заголовок 90"));

  controller_.header.clear();
  // The second Yes allows replacing the file that the first download saved under the same name.
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::Yes});
  // Without this the portion request of the first download would still be counted below.
  scripted::script().frames.clear();
  download();
  EXPECT_EQ(portionRequests(), 0u);
  // Nothing to read still gives a maximum of 1, not 0; a QProgressBar whose minimum and maximum
  // are both 0 shows a busy indicator instead of progress.
  EXPECT_EQ(view_.barMaximum, 1);
  EXPECT_TRUE(QFile::exists(target()));
  EXPECT_TRUE(readFile(target()).empty());
  EXPECT_EQ(journalStateLook(last_, context_).sizeText, QStringLiteral(" "));
}

// With portions of 16, each area of 20 bytes takes requests of 16 and 4, four in all. The bar's
// maximum is worked out from the total instead: 40 bytes make 2.5 portions, rounded up to 3.
TEST_F(JournalDownloadTest, TwoPhasesRoundTheirLastPortionsEachOnTheirOwn) {
  controller_.header = bytesOf(20, 6);
  controller_.data = bytesOf(20, 7);
  settings_.PortionSize = 16;
  boxes_.answer({BoxAnswer::Yes});
  download();
  EXPECT_EQ(view_.barMaximum, 3);
  EXPECT_EQ(portionRequests(), 4u);
  const auto& frames = scripted::script().frames;
  // Frames 0 and 1 ask for the sizes and frame 2 for the first header portion. Frame 3 then asks
  // for 4 bytes at offset 16, and frame 4 for 16 data bytes at offset 0, each number with its low
  // byte first.
  EXPECT_EQ(frames[3], (Bytes{0x21, 3, 0x00, 0x0B, 4, 0, 16, 0, 0, 0})) << "the header's last portion";
  EXPECT_EQ(frames[4], (Bytes{0x21, 3, 0x01, 0x0B, 16, 0, 0, 0, 0, 0})) << "each phase begins at offset 0";
  Bytes expected = controller_.header;
  expected.insert(expected.end(), controller_.data.begin(), controller_.data.end());
  EXPECT_EQ(readFile(target()), expected);
}

// Each ending breaks off the download at a different point, from a portion cut short to an
// unusable file name, and all must leave the same clean state: no target, no staging file, no
// history entry and a free link.
TEST_F(JournalDownloadTest, EndingsThatSaveNothingLeaveNoStagingFile) {
  controller_.header = bytesOf(200, 8);
  controller_.data = bytesOf(3000, 9);
  struct Ending {
    const char* name;
    std::function<void()> arrange;
  };
  const Ending endings[] = {
      {"No to the save question", [this] { boxes_.answer({BoxAnswer::No}); }},
      {"cancelled dialog", [this] {
         boxes_.answer({BoxAnswer::Yes});
         dialogs_.name.reset();
       }},
      {"name too long", [this] {
         boxes_.answer({BoxAnswer::Yes});
         dialogs_.name = QString(1159, u'x');
       }},
      {"short answer", [this] { controller_.shortAfterPortions = 1; }},
      {"stop pressed", [this] { pending_.onRun = [this](int run) { if (run == 2) context_.Busy = 0; }; }},
  };
  // The endings share one fixture, so whatever an earlier one changed is put back first. arrange()
  // has to come after these resets, as it overrides some of them.
  for (const Ending& ending : endings) {
    boxes_.shown.clear();
    dialogs_.name = target();
    controller_.shortAfterPortions = -1;
    controller_.portions = 0;
    pending_.onRun = nullptr;
    ending.arrange();
    download();
    EXPECT_FALSE(QFile::exists(target())) << ending.name;
    EXPECT_FALSE(QFile::exists(stagingName())) << ending.name;
    EXPECT_FALSE(staging_.TempFileHeld()) << ending.name;
    EXPECT_TRUE(historyEntries_.isEmpty()) << ending.name;
    EXPECT_EQ(context_.Busy, 0) << ending.name;
  }
}

TEST_F(JournalDownloadTest, AFullTemporaryFolderGivesTheWriteErrorReadsOnAndSavesNothing) {
  controller_.header = bytesOf(100, 13);
  controller_.data = bytesOf(5000, 14);
  {
    // The inner scope ends the disk limit before the checks run, so they work with the disk as
    // usual.
    testsupport::FullDisk full(2000);
    download();
  }

  // One box in all: the write error is reported once, although reading goes on, and the save
  // question is not asked.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral(" Ошибка записи во временный файл\n\"%1\"").arg(stagingName()));
  EXPECT_EQ(boxes_.shown[0].caption, programPath());
  // One portion for the 100 header bytes and five for the 5000 data bytes.
  EXPECT_EQ(portionRequests(), 6u) << "the remaining portions are still read";
  EXPECT_FALSE(QFile::exists(stagingName()));
  EXPECT_FALSE(QFile::exists(target()));
  EXPECT_TRUE(historyEntries_.isEmpty());
}

TEST_F(JournalDownloadTest, AFailedSizeRequestReadsNothingAndMakesNoStagingFile) {
  // The first request takes this answer. That is the one for the header's size, as the box's
  // caption confirms.
  scripted::script().answers.push_back({-30, {}});
  download();
  EXPECT_EQ(portionRequests(), 0u);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess :\"Чтение размера заголовка журнала\""));
  EXPECT_FALSE(QFile::exists(stagingName()));
}

TEST_F(JournalDownloadTest, ReplaceRefusedAsksTheDeleteQuestionAndNoKeepsTheStagingFile) {
  controller_.header = bytesOf(150, 10);
  {
    QFile existing(target());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old contents");
  }
  // The name is noted beforehand, because once the file is kept, stagingName() gives a different
  // one.
  const QString kept = stagingName();
  // In order: Yes to saving, No to replacing the target, No to deleting the journal, and Ok to the
  // notice of where it remains.
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::No, BoxAnswer::No, BoxAnswer::Ok});
  download(true);
  ASSERT_EQ(boxes_.shown.size(), 4u);
  EXPECT_EQ(boxes_.shown[1].text, QStringLiteral("Заменить существующий файл?\n\"%1\"").arg(target()));
  EXPECT_EQ(boxes_.shown[1].type, BoxType::WarningYesNo);
  EXPECT_EQ(boxes_.shown[2].text, QStringLiteral("Удалить журнал?\n\"%1\"").arg(kept));
  EXPECT_EQ(boxes_.shown[2].type, BoxType::WarningYesNo);
  EXPECT_EQ(boxes_.shown[3].text, QStringLiteral(" Данные остались во временном файле\n\"%1\"").arg(kept))
      << "the user is told where the kept file is";
  EXPECT_EQ(readFile(target()), (Bytes{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
  // The program lets go of the kept file, which is why the deletion at the end of this test does
  // not reach it.
  EXPECT_FALSE(staging_.TempFileHeld());
  EXPECT_EQ(readFile(kept), controller_.header);
  // onSaved has not run, so the last journal is still unset.
  EXPECT_TRUE(last_.LastJournalFile.isEmpty());

  // The next transfer stages elsewhere and leaves the kept file alone.
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::Yes});
  download(true);
  EXPECT_EQ(readFile(target()), controller_.header);
  EXPECT_NE(stagingName(), kept);
  EXPECT_FALSE(QFile::exists(stagingName()));

  staging_.DeleteTempFile();  // what the program's end does
  EXPECT_EQ(readFile(kept), controller_.header) << "a kept file outlives the program";
}

TEST_F(JournalDownloadTest, AFailedCopyLeavesTheTargetAsItWas) {
  controller_.header = bytesOf(64, 11);
  const QString folderTarget = out_.filePath(QStringLiteral("папка"));
  // The subfolder keeps the target folder from being empty, so a file can neither be copied over
  // it nor take its place, and any damage to its contents would show.
  ASSERT_TRUE(QDir().mkpath(folderTarget + QStringLiteral("/inside")));
  dialogs_.name = folderTarget;
  // In order: Yes to saving, Yes to replacing, Ok to the copy error, and Yes to deleting the
  // staging file.
  boxes_.answer({BoxAnswer::Yes, BoxAnswer::Yes, BoxAnswer::Ok, BoxAnswer::Yes});
  download(true);
  ASSERT_EQ(boxes_.shown.size(), 4u);
  EXPECT_EQ(boxes_.shown[2].text,
            QStringLiteral("Копирование файла \"%1\"\nв файл \"%2\"\n НЕ УДАЛОСЬ!").arg(stagingName(), folderTarget));
  EXPECT_EQ(boxes_.shown[2].type, BoxType::Error);
  EXPECT_EQ(boxes_.shown[3].text, QStringLiteral("Удалить журнал?\n\"%1\"").arg(stagingName()));
  EXPECT_TRUE(QFileInfo(folderTarget + QStringLiteral("/inside")).isDir());
  EXPECT_FALSE(QFile::exists(stagingName())) << "Yes deletes the staging file";
}

// Busy must still be 1 afterwards: a download that never started may not release a link that
// another exchange holds.
TEST_F(JournalDownloadTest, ABusyLinkStartsNothing) {
  context_.Busy = 1;
  download();
  EXPECT_TRUE(scripted::script().frames.empty());
  EXPECT_EQ(refreshes_, 0);
  EXPECT_EQ(context_.Busy, 1);
}

TEST_F(JournalDownloadTest, TheSaveDialogStartsAtTheNewestJournal) {
  controller_.header = bytesOf(10, 12);
  // The front entry is the newest, so its path is the one offered. After the save the new target
  // takes that place.
  historyEntries_ = {QStringLiteral("/data/старый.dat"), QStringLiteral("/data/b.dat")};
  boxes_.answer({BoxAnswer::Yes});
  download(true);
  EXPECT_EQ(dialogs_.initialPaths, std::vector<QString>{QStringLiteral("/data/старый.dat")});
  EXPECT_EQ(historyEntries_.front(), target());
}

// An empty source and an empty target are each refused with one box, in both modes between them,
// before any file is touched.
TEST_F(JournalDownloadTest, CopyOrMoveFileRefusesBadArguments) {
  EXPECT_FALSE(CopyOrMoveFile(state_, FileTransferMode::Copy, QString(), QStringLiteral("/tmp/x")));
  EXPECT_FALSE(CopyOrMoveFile(state_, FileTransferMode::Move, QStringLiteral("/tmp/a"), QString()));
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("       ОШИБКА ПАРАМЕТРОВ\nКОПИРОВАНИЯ ИЛИ ПЕРЕМЕЩЕНИЯ ФАЙЛА"));
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("ctlaccess"));
}

// A default context has no exchange running, and a default last journal has both sizes at 0, hence
// the single space.
TEST(JournalStateLook, ControlsAreEnabledOnlyWhileNoExchangeRuns) {
  LinkContext context;
  EXPECT_TRUE(journalStateLook(LastJournal{}, context).controlsEnabled);
  EXPECT_EQ(journalStateLook(LastJournal{}, context).sizeText, QStringLiteral(" "));
  context.Busy = 1;
  EXPECT_FALSE(journalStateLook(LastJournal{}, context).controlsEnabled);
}

}  // namespace
