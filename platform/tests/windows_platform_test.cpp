// The Windows files of platform/, through the real Windows API (under Wine
// here): each concern once, with what a user's machine puts in its way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <thread>
#include <windows.h>

#include "platform/append_file.h"
#include "platform/child_process.h"
#include "platform/dynamic_library.h"
#include "platform/environment.h"
#include "platform/file_copy.h"
#include "platform/host_address.h"
#include "platform/native_file_win.h"
#include "platform/output_file.h"
#include "platform/own_folder.h"
#include "platform/partial_file.h"
#include "platform/private_file.h"
#include "platform/program_location.h"
#include "platform/regular_file.h"
#include "platform/settings_location.h"
#include "platform/stop_signals.h"
#include "platform/stop_signals_win.h"
#include "platform/terminal.h"

namespace {

using platform::Replacing;

// The marker for a file that cannot be opened differs from an empty array, so a comparison with
// empty bytes proves that the file is there and empty.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper, not the test that called it; the test is still marked
// as failed.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(WindowsFiles, PrivateFileIsHeldAloneAndALeftOverOfOursIsReplaced) {
  const QString name = path(QStringLiteral("ctlaccess.TMP"));
  platform::PrivateFile first;
  ASSERT_TRUE(first.create(name));
  ASSERT_TRUE(first.append("abc", 3));
  // A second running copy cannot have the file while the first holds it.
  platform::PrivateFile second;
  // Both objects belong to one process, so the hold counts for each open handle and not for each
  // program.
  EXPECT_FALSE(second.create(name));
  // Closing ends the hold but keeps the file and its bytes, which makes it the left-over for the
  // next step.
  first.close();
  EXPECT_EQ(contents(name), QByteArray("abc"));
  // What a run that ended abruptly left is ours: taken over, empty again.
  ASSERT_TRUE(second.create(name));
  second.close();
  // Empty bytes and not "<missing>": the file was taken over and emptied, and it outlives close.
  EXPECT_EQ(contents(name), QByteArray());
}

// The staging file is copied to the user's file and removed by name while
// the program holds it, as it is on Linux.
TEST_F(WindowsFiles, PrivateFileHeldIsReadAndRemovedByNameAndStillHeldAlone) {
  const QString name = path(QStringLiteral("ctlaccess.TMP"));
  platform::PrivateFile held;
  ASSERT_TRUE(held.create(name));
  ASSERT_TRUE(held.append("abc", 3));
  // Reading by name goes through a second handle, so the holder has to share reading while it
  // refuses writing.
  EXPECT_EQ(contents(name), QByteArray("abc"));
  QFile writer(name);
  EXPECT_FALSE(writer.open(QIODevice::WriteOnly | QIODevice::Append)) << "nobody else writes to it";
  platform::PrivateFile second;
  EXPECT_FALSE(second.create(name));
  // Removal by name needs the holder to share deletion as well. Windows may keep a removed name
  // until the last handle is closed, so the name is checked only after close.
  EXPECT_TRUE(QFile::remove(name));
  held.close();
  EXPECT_FALSE(QFileInfo::exists(name));
}

TEST_F(WindowsFiles, PrivateFileRefusesAFolderAtItsName) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("taken.TMP")));
  platform::PrivateFile file;
  EXPECT_FALSE(file.create(path(QStringLiteral("taken.TMP"))));
  // The refusal leaves the folder in place; it is not cleared away to make room for the file.
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("taken.TMP"))).isDir());
}

TEST_F(WindowsFiles, PrivateFolderIsNewAndGoesWhenEmpty) {
  QString made;
  {
    platform::PrivateFolder first;
    platform::PrivateFolder second;
    ASSERT_TRUE(first.make(dir_.path() + u'/', QStringLiteral("ctlaccess")));
    ASSERT_TRUE(second.make(dir_.path() + u'/', QStringLiteral("ctlaccess")));
    // The path is copied out because the object, and with it the folder, is gone after the block.
    made = first.path();
    EXPECT_NE(first.path(), second.path());
    EXPECT_TRUE(made.endsWith(u'/'));
    EXPECT_TRUE(QFileInfo(made).isDir());
  }
  EXPECT_FALSE(QFileInfo::exists(made));
}

TEST(WindowsTemporaryFolder, IsTheSystemsWithForwardSlashes) {
  const QString folder = platform::temporaryFolder();
  // The closing slash lets callers append a file name directly.
  EXPECT_TRUE(folder.endsWith(u'/'));
  EXPECT_FALSE(folder.contains(u'\\'));
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(WindowsFiles, OutputFileReplacesWholeAndLeavesNoTemporary) {
  // The Cyrillic name also checks that the path reaches Windows as wide characters.
  const QString target = path(QStringLiteral("Журнал.dat"));
  writeFile(target, "old");
  platform::OutputFile out(target, Replacing::Allowed);
  ASSERT_TRUE(out.open());
  ASSERT_TRUE(out.write("new bytes", 9));
  EXPECT_EQ(contents(target), QByteArray("old"));  // untouched until committed
  // The file being written is hidden, beside the target.
  const QStringList hidden = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
  // The two are the target and the temporary. QDir leaves hidden files out unless asked, so
  // without the Hidden flag the count would be 1 and the temporary would go unnoticed.
  ASSERT_EQ(hidden.size(), 2);
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(contents(target), QByteArray("new bytes"));
  // The hidden mark must not travel to the target with the temporary. A missing target fails here
  // too, since the call then returns a value with every bit set.
  EXPECT_EQ(::GetFileAttributesW(platform::windows::nativePath(target).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0U);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(WindowsFiles, OutputFileKeepsATargetThatAppearedMeanwhile) {
  const QString target = path(QStringLiteral("late.bin"));
  // The name is still free when the file is opened, so open succeeds. The target appears only
  // afterwards, and it is commit that has to notice it.
  platform::OutputFile out(target, Replacing::Refused);
  ASSERT_TRUE(out.open());
  ASSERT_TRUE(out.write("ours", 4));
  writeFile(target, "theirs");
  const auto committed = out.commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.failure().fault, platform::FileFault::Exists);
  EXPECT_EQ(contents(target), QByteArray("theirs"));
  // The object is still alive here, so the temporary was removed by the failed commit itself and
  // not by the destructor.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(WindowsFiles, OutputFileDiscardedLeavesTheTargetAsItWas) {
  const QString target = path(QStringLiteral("kept.bin"));
  writeFile(target, "kept");
  {
    // The block ends without a commit, and the destructor then drops the temporary with the bytes
    // written so far.
    platform::OutputFile out(target, Replacing::Allowed);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write("half", 4));
  }
  EXPECT_EQ(contents(target), QByteArray("kept"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(WindowsFiles, OutputFileNamesAFolderThatCannotTakeIt) {
  // Missing folders are not created on the way. The failure is told as CannotCreate, and its text
  // names the folder so that the user can see which one.
  const auto written = platform::WriteWholeFile(path(QStringLiteral("no/such/j.dat")), "x", Replacing::Allowed);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.failure().fault, platform::FileFault::CannotCreate);
  EXPECT_TRUE(written.failure().text.contains(QStringLiteral("no/such")));
}

TEST_F(WindowsFiles, PartialFileKeepsWhatCameAndGoesOnAfterIt) {
  const QString partial = path(QStringLiteral("Журнал.dat.part"));
  const QString target = path(QStringLiteral("Журнал.dat"));
  {
    // Here the destructor only closes: unlike an output file without a commit, a partial file
    // keeps its bytes under its name.
    platform::PartialFile file;
    ASSERT_TRUE(file.create(partial));
    ASSERT_TRUE(file.append("first half"));
  }  // the program stopped: what came is on disk
  EXPECT_EQ(contents(partial), QByteArray("first half"));
  platform::PartialFile file;
  const auto held = file.openHeld(partial);
  ASSERT_TRUE(held);
  // openHeld answers with the number of bytes already there, 10 for "first half", which is where a
  // continued transfer would start.
  EXPECT_EQ(*held, 10u);
  const auto first = file.readAt(0, 5);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, QByteArray("first"));
  // The order matters: keepFirst cuts the file to "first", and the next append goes to the new
  // end. Without the cut the result would be "first half and the rest".
  ASSERT_TRUE(file.keepFirst(5));  // only the first five bytes came whole
  ASSERT_TRUE(file.append(" and the rest"));
  // The file is placed straight from its open state, and its old name is gone afterwards.
  ASSERT_TRUE(file.placeAs(target, Replacing::Refused));
  EXPECT_EQ(contents(target), QByteArray("first and the rest"));
  EXPECT_FALSE(QFileInfo::exists(partial));
}

TEST_F(WindowsFiles, PartialFilePlacedWithoutReplacingKeepsAnExistingTarget) {
  const QString partial = path(QStringLiteral("j.part"));
  writeFile(path(QStringLiteral("j.dat")), "theirs");
  platform::PartialFile file;
  ASSERT_TRUE(file.create(partial));
  ASSERT_TRUE(file.append("ours"));
  const auto placed = file.placeAs(path(QStringLiteral("j.dat")), Replacing::Refused);
  ASSERT_FALSE(placed);
  EXPECT_EQ(placed.failure().fault, platform::FileFault::Exists);
  EXPECT_EQ(contents(path(QStringLiteral("j.dat"))), QByteArray("theirs"));
  // A refused placing costs nothing that was received: the partial file keeps its name and its
  // bytes.
  EXPECT_EQ(contents(partial), QByteArray("ours"));
}

TEST_F(WindowsFiles, PartialFileRefusesAFolderAndReadsNoMoreThanItHolds) {
  writeFile(path(QStringLiteral("short.part")), "abc");
  platform::PartialFile file;
  ASSERT_TRUE(file.openHeld(path(QStringLiteral("short.part"))));
  // Asking for 10 bytes of a file of 3 is no failure; the answer is just the 3 bytes there are.
  const auto all = file.readAt(0, 10);
  ASSERT_TRUE(all);
  EXPECT_EQ(*all, QByteArray("abc"));
  file.close();
  // Opening, reading and closing a held file changes nothing in it.
  EXPECT_EQ(contents(path(QStringLiteral("short.part"))), QByteArray("abc"));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.part")));
  // Neither way of opening takes a folder, and the folder is still there after both attempts.
  EXPECT_FALSE(file.openHeld(path(QStringLiteral("folder.part"))));
  EXPECT_FALSE(file.create(path(QStringLiteral("folder.part"))));
  EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.part"))).isDir());
}

TEST_F(WindowsFiles, AppendFileEndsACutLineAndNewRefusesAnExistingFile) {
  const QString log = path(QStringLiteral("clock.jsonl"));
  // The last line has no line break, as after a write that was cut off. A line break has to go in
  // before the new record, or "{}" would be glued to the cut one and spoil both.
  writeFile(log, "{\"cut");
  platform::AppendFile file;
  ASSERT_TRUE(file.open(log, platform::AppendFile::Creation::OrAppend));
  ASSERT_TRUE(file.write("{}\n"));
  file.close();
  EXPECT_EQ(contents(log), QByteArray("{\"cut\n{}\n"));
  platform::AppendFile trace;
  // With New an existing name is refused, whereas OrAppend above went on after the old bytes. The
  // failure carries a text to show.
  const auto refused = trace.open(log, platform::AppendFile::Creation::New);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.failure().text.isEmpty());
}

TEST_F(WindowsFiles, RegularFileTellsFilesFoldersDevicesAndMissingNames) {
  writeFile(path(QStringLiteral("a.dat")), "data");
  QFile file;
  // On success the caller's QFile comes back open for reading.
  EXPECT_EQ(platform::openRegularFile(path(QStringLiteral("a.dat")), file), platform::FileOpening::Opened);
  EXPECT_EQ(file.readAll(), QByteArray("data"));
  file.close();
  QFile folder;
  EXPECT_EQ(platform::openRegularFile(dir_.path(), folder), platform::FileOpening::Folder);
  QFile device;
  // NUL is a device name that Windows can open like a file, so a successful open alone does not
  // prove a regular file.
  EXPECT_EQ(platform::openRegularFile(QStringLiteral("NUL"), device), platform::FileOpening::NotRegular);
  QFile missing;
  EXPECT_EQ(platform::openRegularFile(path(QStringLiteral("none.dat")), missing), platform::FileOpening::CannotOpen);
  // The cause of CannotOpen is left in errno, which has to be read before another call overwrites
  // it.
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(WindowsFiles, MoveReplacesTheTargetAndTheSourceIsGone) {
  writeFile(path(QStringLiteral("from.tmp")), "fresh");
  writeFile(path(QStringLiteral("to.dat")), "stale");
  // An existing target is no obstacle here, in contrast to placing or committing with Refused.
  ASSERT_TRUE(platform::moveFileReplacing(path(QStringLiteral("from.tmp")), path(QStringLiteral("to.dat"))));
  EXPECT_EQ(contents(path(QStringLiteral("to.dat"))), QByteArray("fresh"));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("from.tmp"))));
}

TEST(WindowsProgramLocation, IsThisTestProgramWithForwardSlashes) {
  const platform::ProgramLocation program = platform::currentProgram();
  // The name is that of the built test program, so renaming the build target means changing this
  // line too.
  EXPECT_EQ(program.fileName, QStringLiteral("platform_windows_tests.exe"));
  EXPECT_TRUE(program.dir.endsWith(u'/'));
  EXPECT_FALSE(program.path.contains(u'\\'));
  EXPECT_TRUE(QFileInfo::exists(program.path));
}

TEST(WindowsEnvironment, AWideValueSurvivesAndItsRoomCountsCharacters) {
  ASSERT_EQ(::_wputenv_s(L"CTL_TEST_VALUE", L"C:\\Журналы"), 0);
  // The value has 10 characters: "C:\" is 3 and the Cyrillic word 7. With the closing zero it
  // needs room for 11, so 11 succeeds and 10 gives no value rather than a shortened one. Counted
  // in UTF-8 bytes it would be 17 and would not fit either time.
  EXPECT_EQ(platform::readEnvironment("CTL_TEST_VALUE", 11).value_or(QString()), QStringLiteral("C:\\Журналы"));
  EXPECT_FALSE(platform::readEnvironment("CTL_TEST_VALUE", 10).has_value());
  // Setting an empty value removes the variable in the Windows C runtime, so the next read finds
  // none.
  ASSERT_EQ(::_wputenv_s(L"CTL_TEST_VALUE", L""), 0);
  EXPECT_FALSE(platform::readEnvironment("CTL_TEST_VALUE", 11).has_value());
}

TEST_F(WindowsFiles, SettingsStayBesideTheProgramWhenItsFolderTakesFiles) {
  const QString folder = dir_.path() + u'/';
  // The question is answered by really creating a file, so the probe must be removed again; the
  // next line counts what is left.
  EXPECT_TRUE(platform::canCreateFilesIn(folder));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);  // the probe is gone
  const platform::SettingsPaths paths = platform::settingsPaths(folder, QStringLiteral("ctlaccess.ini"));
  EXPECT_EQ(paths.save, folder + QStringLiteral("ctlaccess.ini"));
}

TEST_F(WindowsFiles, SettingsGoToAppDataWhenTheFolderTakesNone) {
  // A folder that does not exist takes no files, which brings about the refusal without changing
  // access rights.
  const QString gone = dir_.path() + QStringLiteral("/gone/");
  EXPECT_FALSE(platform::canCreateFilesIn(gone));
  const QString appData = platform::userSettingsFolder();
  EXPECT_TRUE(appData.endsWith(u'/'));
  EXPECT_TRUE(QFileInfo(appData).isDir());
  // Under the user's settings folder the file gets a folder of its own, whereas beside the program
  // it lies directly in the program's folder.
  EXPECT_EQ(platform::settingsPaths(gone, QStringLiteral("ctlaccess.ini")).save,
            appData + QStringLiteral("ctlaccess/ctlaccess.ini"));
}

TEST(WindowsLibraryLoading, ABareNameIsNeverTakenFromTheCurrentFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString planted = dir.filePath(QStringLiteral("planted_link.dll"));
  // A real library is copied, so a refusal by bare name comes from where the loader looks and not
  // from a file it cannot load. The load by full path below confirms that.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZRVCLNK_LIBRARY_PATH), planted));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  EXPECT_EQ(platform::loadLibrary(QStringLiteral("planted_link.dll")), nullptr);
  void* byPath = platform::loadLibrary(planted);
  // The current folder belongs to the whole process. It is put back before the next ASSERT, which
  // could leave the test early, and before the temporary folder has to be removed.
  QDir::setCurrent(before);
  ASSERT_NE(byPath, nullptr);
  EXPECT_NE(platform::findSymbol(byPath, "_zrvCL_fRequest"), nullptr);
  EXPECT_EQ(platform::findSymbol(byPath, "not_exported"), nullptr);
  // moduleFolder takes an address inside a loaded library and tells the folder that library came
  // from, with a closing slash.
  EXPECT_EQ(platform::moduleFolder(platform::findSymbol(byPath, "_zrvCL_fRequest")), dir.path() + u'/');
}

TEST(WindowsLibraryLoading, TheSystemsOwnLibraryLoadsByName) {
  // The counterpart to the refusal above: a bare name still works for a library of the system.
  void* kernel = platform::loadLibrary(QStringLiteral("kernel32.dll"));
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(platform::findSymbol(kernel, "GetTickCount64"), nullptr);
}

// Console events delivered to the handler the way Windows delivers them: on
// a thread of their own, while the program goes on.
TEST(WindowsStopSignals, CtrlCIsNotedAndTheProgramGoesOn) {
  const platform::StopSignals stopSignals;
  EXPECT_EQ(platform::StopSignals::received(), platform::StopRequest::None);
  // A true answer tells Windows that the event is dealt with, so the default handler does not end
  // the program.
  std::thread console([] { EXPECT_TRUE(platform::windows::noteStopEvent(CTRL_C_EVENT)); });
  console.join();
  EXPECT_EQ(platform::StopSignals::received(), platform::StopRequest::Interrupt);
  // Only the first request counts.
  EXPECT_TRUE(platform::windows::noteStopEvent(CTRL_BREAK_EVENT));
  EXPECT_EQ(platform::StopSignals::received(), platform::StopRequest::Interrupt);
}

// Windows ends the program once the handler returns from a closed console,
// so the handler holds on until the program has kept what it had.
TEST(WindowsStopSignals, AClosedConsoleWaitsForTheProgramToEnd) {
  // Set by the console thread and read by the test's thread while both run, hence atomic.
  std::atomic<bool> returned{false};
  // Declared outside the block so that the join comes after stopSignals is destroyed. Joining
  // inside it would hang: the handler waits for that destruction, and the destruction would wait
  // for the join.
  std::thread console;
  {
    const platform::StopSignals stopSignals;
    console = std::thread([&returned] {
      EXPECT_TRUE(platform::windows::noteStopEvent(CTRL_CLOSE_EVENT));
      returned = true;
    });
    while (platform::StopSignals::received() == platform::StopRequest::None) std::this_thread::yield();
    EXPECT_EQ(platform::StopSignals::received(), platform::StopRequest::HangUp);
    // The request is already noted, yet the handler has not returned, because stopSignals is still
    // alive.
    EXPECT_FALSE(returned);
  }
  console.join();
  EXPECT_TRUE(returned);
}

TEST(WindowsStopSignals, RequestsMapToTheShellsCodes) {
  // The codes are 128 plus the signal's number: 2 for an interrupt gives 130, 15 for terminate
  // gives 143 and 1 for a hang-up gives 129.
  EXPECT_EQ(platform::StopSignals::exitCode(platform::StopRequest::Interrupt), 130);
  EXPECT_EQ(platform::StopSignals::exitCode(platform::StopRequest::Terminate), 143);
  EXPECT_EQ(platform::StopSignals::exitCode(platform::StopRequest::HangUp), 129);
  EXPECT_FALSE(platform::windows::noteStopEvent(0xFFFF)) << "an event of no stop is the next handler's";
}

TEST(WindowsTerminal, AFileIsNoConsoleAndHasNoWidth) {
  // The standard output is shared by the whole process. The handle is kept here and put back
  // before the expectations, and the two answers wait in variables until then.
  const HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  QTemporaryDir dir;
  const std::wstring name = platform::windows::nativePath(dir.filePath(QStringLiteral("out.txt")));
  // CREATE_NEW succeeds only if the name is free, which it is in a fresh temporary folder.
  const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  const bool terminal = platform::isTerminal(platform::StandardStream::Output);
  const auto columns = platform::terminalColumns(platform::StandardStream::Output);
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
  ::CloseHandle(file);
  EXPECT_FALSE(terminal);
  EXPECT_FALSE(columns.has_value());
}

// A folder a round writes into: the user's own, or refused for what stands
// at its name. (Wine's CreateSymbolicLinkW makes nothing, so no link here.)
TEST_F(WindowsFiles, FolderOwnershipTellsOwnMissingAndAFile) {
  // The three answers keep apart a folder of the user's own, a name with nothing at it and a name
  // taken by a plain file.
  EXPECT_EQ(platform::folderOwnership(dir_.path()), platform::FolderOwnership::Own);
  EXPECT_EQ(platform::folderOwnership(path(QStringLiteral("нет такой"))), platform::FolderOwnership::Missing);
  writeFile(path(QStringLiteral("файл")), "x");
  EXPECT_EQ(platform::folderOwnership(path(QStringLiteral("файл"))), platform::FolderOwnership::NotFolder);
}

// A device server written as a name and as its address is one server.
TEST(WindowsHostAddress, ANameAndItsAddressAreOneHost) {
  EXPECT_EQ(platform::hostAddress(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
  // The test does not fix which address localhost has, since that may be an IPv4 or an IPv6 one.
  // It asks only that the address found, when looked up again, gives itself.
  const auto local = platform::hostAddress(QStringLiteral("localhost"));
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(platform::hostAddress(*local), local);
}

// The helper side of the next test: started by it with CTL_TEST_HELPER set,
// it lives until its input ends.
TEST(WindowsChildProcess, HelperLivesUntilItsInputEnds) {
  // In an ordinary run the variable is not set, and the test is skipped instead of waiting for
  // input that may not end.
  if (qEnvironmentVariableIsEmpty("CTL_TEST_HELPER")) GTEST_SKIP() << "the helper side of a test";
  // What is read does not matter; the loop ends when the other side closes its end of the pipe.
  while (std::fgetc(stdin) != EOF) {
  }
}

// A round's helpers go with it however it ends: each is in a job that the
// system ends with the program's last handle to it. (Wine carries no console
// event to a process group, so askToStop is tried on Windows only.)
TEST(WindowsChildProcess, AHelperIsTiedToThisProgram) {
  QProcess helper;
  auto environment = QProcessEnvironment::systemEnvironment();
  // The variable is added to a copy of the system's environment and given to the helper alone, so
  // this program's own environment stays as it was.
  environment.insert(QStringLiteral("CTL_TEST_HELPER"), QStringLiteral("1"));
  helper.setProcessEnvironment(environment);
  // prepareChild has to come before start, since it sets up how the process is made. childStarted
  // comes after waitForStarted, because there is no process to tie before that.
  platform::prepareChild(helper);
  helper.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=WindowsChildProcess.HelperLivesUntilItsInputEnds")});
  ASSERT_TRUE(helper.waitForStarted());
  platform::childStarted(helper);
  const HANDLE child = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, static_cast<DWORD>(helper.processId()));
  BOOL inJob = FALSE;
  // The null job handle asks whether the child is in any job at all. The check needs a handle with
  // the right to query, which is opened just before and closed right after.
  EXPECT_TRUE(child != nullptr && ::IsProcessInJob(child, nullptr, &inJob) && inJob);
  if (child != nullptr) ::CloseHandle(child);
  // Closing the pipe gives the helper its end of input, so it leaves its loop and ends by itself.
  helper.closeWriteChannel();
  EXPECT_TRUE(helper.waitForFinished(60000));
  // The helper is this same test program run with one test, so 0 means that this test passed
  // there.
  EXPECT_EQ(helper.exitCode(), 0);
}

}  // namespace
