#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <dlfcn.h>

#include "link/binding.h"
#include "tests/support/scripted_prompts.h"

namespace {

using linklib::BindingHost;
using linklib::BoundLinkLibrary;
using testsupport::ScriptedMessageBoxes;

const QString kCaption = QStringLiteral("ctlaccess: Загрузка DLL - \"zrvCLNK.so\"");

// A folder tree to put library copies in: <root>/app/ctlaccess is the program.
class BindingTest : public ::testing::Test {
 protected:
  // ZRV_DIR is cleared first because a value inherited from the developer's shell would add
  // candidates and change which library is found.
  void SetUp() override {
    ::unsetenv("ZRV_DIR");
    // No file is created at this path. The program's location matters for the search folders and
    // for the name in the box captions.
    host_.program = platform::ProgramLocation::fromPath(root_.filePath(QStringLiteral("app/ctlaccess")));
    // The host keeps a plain pointer, so boxes_ has to outlive it; declaring boxes_ before host_
    // ensures that.
    host_.boxes = &boxes_;
    QDir(root_.path()).mkpath(QStringLiteral("app"));
  }
  void TearDown() override { ::unsetenv("ZRV_DIR"); }

  QString path(const QString& relative) const { return root_.filePath(relative); }

  void place(const QString& relative, const char* library = STAND_IN_LINK_FULL) {
    const QString target = path(relative);
    QDir().mkpath(QFileInfo(target).path());
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(library), target)) << target.toStdString();
  }

  // Finds the file a bound library came from by asking dladdr which loaded object holds the
  // address of its init function. The path is made canonical because a candidate may contain
  // "/../". The result is empty when init was not bound.
  static QString loadedFrom(const BoundLinkLibrary& library) {
    Dl_info info{};
    if (library.functions.init == nullptr || ::dladdr(reinterpret_cast<void*>(library.functions.init), &info) == 0) {
      return {};
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
  }
  // canonicalFilePath gives an empty string for a file that does not exist, so the file has to be
  // placed before this is called.
  QString canonical(const QString& relative) const { return QFileInfo(path(relative)).canonicalFilePath(); }

  QTemporaryDir root_;
  ScriptedMessageBoxes boxes_;
  BindingHost host_;
};

// One search situation: the libraries that exist, the value of ZRV_DIR, and the copy that must
// win.
struct CandidateCase {
  const char* name;
  std::vector<const char*> placed;  // relative to the temporary root
  const char* zrvDir;               // relative to the root, or null
  const char* expected;
};

// Lets the test framework print the case by name in a failure message instead of dumping its
// bytes.
std::ostream& operator<<(std::ostream& out, const CandidateCase& c) { return out << c.name; }

class BindingCandidates : public BindingTest, public ::testing::WithParamInterface<CandidateCase> {};

TEST_P(BindingCandidates, TakesTheFirstCandidateThatLoads) {
  const CandidateCase& c = GetParam();
  for (const char* relative : c.placed) place(QString::fromLatin1(relative));
  // This has to come after SetUp, which clears the variable; TearDown clears it again, so the next
  // case starts without it.
  if (c.zrvDir != nullptr) ::setenv("ZRV_DIR", path(QString::fromLatin1(c.zrvDir)).toLocal8Bit().constData(), 1);

  BoundLinkLibrary library;
  ASSERT_EQ(linklib::BindLinkLibrary(library, host_), 0);
  EXPECT_NE(library.handle, nullptr);
  // The placed files are copies of one library, so only the path of the loaded file tells which
  // candidate was taken.
  EXPECT_EQ(loadedFrom(library), canonical(QString::fromLatin1(c.expected)));
  EXPECT_TRUE(boxes_.shown.empty());
}

// Most cases place the expected winner beside a candidate of lower rank, which fixes the order
// between them. In ParentSys both "_SYS/zrvCLNK.so" and "zrv/zrvCLNK.so" exist and ZRV_DIR points
// to "zrv", yet the parent's _SYS copy must win, so the parent folders come before ZRV_DIR. The
// two separator cases show that "zrv" and "zrv/" lead to the same file.
INSTANTIATE_TEST_SUITE_P(
    Order, BindingCandidates,
    ::testing::Values(
        CandidateCase{"ProgramFolder", {"app/zrvCLNK.so", "app/_SYS/zrvCLNK.so"}, nullptr, "app/zrvCLNK.so"},
        CandidateCase{"SysFolder", {"app/_SYS/zrvCLNK.so", "zrvCLNK.so"}, nullptr, "app/_SYS/zrvCLNK.so"},
        CandidateCase{"Parent", {"zrvCLNK.so", "_SYS/zrvCLNK.so"}, nullptr, "zrvCLNK.so"},
        CandidateCase{"ParentSys", {"_SYS/zrvCLNK.so", "zrv/zrvCLNK.so"}, "zrv", "_SYS/zrvCLNK.so"},
        CandidateCase{"ZrvDirWithoutSeparator", {"zrv/zrvCLNK.so", "zrv/_SYS/zrvCLNK.so"}, "zrv", "zrv/zrvCLNK.so"},
        CandidateCase{"ZrvDirWithSeparator", {"zrv/zrvCLNK.so"}, "zrv/", "zrv/zrvCLNK.so"},
        CandidateCase{"ZrvDirSys", {"zrv/_SYS/zrvCLNK.so"}, "zrv", "zrv/_SYS/zrvCLNK.so"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The first candidate is a text file and the second a folder with the library's name. Neither may
// end the search or raise an error; it goes on to the _SYS folder beside the program's folder.
TEST_F(BindingTest, AFileThatIsNotALibraryIsJustACandidateThatDoesNotLoad) {
  QFile junk(path(QStringLiteral("app/zrvCLNK.so")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a library");
  junk.close();
  QDir().mkpath(path(QStringLiteral("app/_SYS/zrvCLNK.so")));  // a folder in the way
  place(QStringLiteral("_SYS/zrvCLNK.so"));

  BoundLinkLibrary library;
  EXPECT_EQ(linklib::BindLinkLibrary(library, host_), 0);
  EXPECT_EQ(loadedFrom(library), canonical(QStringLiteral("_SYS/zrvCLNK.so")));
}

// The decoy library lies one level above the current directory. A search that took ".." relative
// to the current directory would find it, while one based on the program folder finds nothing.
TEST_F(BindingTest, ParentCandidatesComeFromTheProgramFolderNotTheCurrentDirectory) {
  QTemporaryDir elsewhere;
  QDir().mkpath(elsewhere.filePath(QStringLiteral("cwd")));
  QFile::copy(QStringLiteral(STAND_IN_LINK_FULL), elsewhere.filePath(QStringLiteral("zrvCLNK.so")));
  const QString before = QDir::currentPath();
  QDir::setCurrent(elsewhere.filePath(QStringLiteral("cwd")));

  BoundLinkLibrary library;
  const int32_t result = linklib::BindLinkLibrary(library, host_);
  // The current directory belongs to the whole process, so it is put back before any check and
  // before the temporary folder is removed.
  QDir::setCurrent(before);

  EXPECT_EQ(result, linklib::kBindNotFound);
  EXPECT_EQ(library.handle, nullptr);
}

TEST_F(BindingTest, NothingFoundShowsTheNotFoundBox) {
  BoundLinkLibrary library;
  // The literal pins the number callers receive; the same situation is compared with kBindNotFound
  // in the test above.
  EXPECT_EQ(linklib::BindLinkLibrary(library, host_), -4);
  EXPECT_EQ(library.handle, nullptr);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, kCaption);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("ОШИБКА вышла!\n\n Не смог найти библиотеку(DLL).\n"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
}

// The two wordings differ only by the space before "(DLL)". The caption changes too, because it
// starts with the program's file name.
TEST_F(BindingTest, DlgtestWordsTheNotFoundTextItsOwnWay) {
  host_.notFoundText = linklib::kNotFoundTextDlgtest;
  host_.program = platform::ProgramLocation::fromPath(path(QStringLiteral("app/dlgtest")));
  linklib::LinkFunctions functions;
  void* handle = nullptr;
  // A table is a run of name and slot pairs closed by a pair of nulls, which is how its end is
  // recognised without a length.
  const linklib::FunctionTableEntry table[] = {{ZRV_NAME_DLG_SETUP, linklib::slot(functions.dlgSetup)},
                                            {ZRV_NAME_ABOUT, linklib::slot(functions.about)},
                                            {nullptr, nullptr}};
  EXPECT_EQ(linklib::LoadAndBindLibrary(linklib::kLinkLibraryFileName, &handle, table, true, host_), -4);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, QStringLiteral("dlgtest: Загрузка DLL - \"zrvCLNK.so\""));
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("ОШИБКА вышла!\n\n Не смог найти библиотеку (DLL).\n"));
}

TEST_F(BindingTest, ALibraryLackingOneFunctionNamesItAndStaysUnbound) {
  place(QStringLiteral("app/zrvCLNK.so"), STAND_IN_LINK_NO_SET_EVENT);
  BoundLinkLibrary library;
  // A positive result is the position, counted from 1, of the first name the library lacks. Here
  // setEvent is entry 11, so the ten before it are filled and the later ones, such as about, stay
  // null.
  EXPECT_EQ(linklib::BindLinkLibrary(library, host_), 11);
  EXPECT_EQ(library.handle, nullptr);
  EXPECT_NE(library.functions.paramBaud, nullptr);  // entries before the gap are filled
  EXPECT_EQ(library.functions.setEvent, nullptr);
  EXPECT_EQ(library.functions.about, nullptr);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].caption, kCaption);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("ОШИБКА вышла!\n\n В библиотеке нет имени:\n\"_zrvCL_fSetEvent\"\n"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Warning);
}

TEST_F(BindingTest, AnEmptyTableIsRefusedEvenWhenTheLibraryLoads) {
  place(QStringLiteral("app/zrvCLNK.so"));
  void* handle = nullptr;
  // The table holds nothing but its terminator. The result is -2 with messages off or on; the flag
  // before the host decides only whether a box appears.
  const linklib::FunctionTableEntry empty[] = {{nullptr, nullptr}};
  EXPECT_EQ(linklib::LoadAndBindLibrary(linklib::kLinkLibraryFileName, &handle, empty, false, host_), -2);
  EXPECT_EQ(handle, nullptr);
  EXPECT_TRUE(boxes_.shown.empty());

  EXPECT_EQ(linklib::LoadAndBindLibrary(linklib::kLinkLibraryFileName, &handle, empty, true, host_), -2);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("ОШИБКА вышла!\n\n Программёр придурок:\nСписок функций пуст!!!\n"));
  EXPECT_EQ(boxes_.shown[0].type, platform::BoxType::Error);
}

TEST_F(BindingTest, MissingArgumentsAreReportedWithoutLoading) {
  linklib::LinkFunctions functions;
  auto table = linklib::makeLinkFunctionTable(functions);
  // A value that is not null to start with, so that the check below proves the handle was cleared
  // and not merely left alone.
  void* handle = reinterpret_cast<void*>(1);

  EXPECT_EQ(linklib::LoadAndBindLibrary(nullptr, &handle, table.data(), false, host_), -1);
  EXPECT_EQ(linklib::LoadAndBindLibrary(linklib::kLinkLibraryFileName, nullptr, table.data(), true, host_), -1);
  EXPECT_EQ(linklib::LoadAndBindLibrary("", &handle, table.data(), false, host_), -3);
  EXPECT_EQ(handle, nullptr);
  // A null name with messages on gives -3 and the "no library name" box, whereas the first call,
  // with messages off, gave -1 for the same null name.
  EXPECT_EQ(linklib::LoadAndBindLibrary(nullptr, &handle, table.data(), true, host_), -3);

  // Four calls leave two boxes, since only the second and the fourth had messages on.
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[0].caption, kCaption);
  EXPECT_EQ(boxes_.shown[0].text, QStringLiteral("ОШИБКА вышла!\n\n Программёр придурок.\n"));
  EXPECT_EQ(boxes_.shown[1].caption, QStringLiteral("ctlaccess: Загрузка DLL - \"НЕТ ИМЕНИ БИБЛИОТЕКИ\""));
  EXPECT_EQ(boxes_.shown[1].text, QStringLiteral("ОШИБКА вышла!\n\n Программёр придурок:\nНет имени библиотеки!!!\n"));
}

TEST(ResolveFunctionTable, NeedsAModuleAndATable) {
  linklib::LinkFunctions functions;
  auto table = linklib::makeLinkFunctionTable(functions);
  EXPECT_EQ(linklib::ResolveFunctionTable(nullptr, table.data()), -1);
  // dlopen with a null name returns a handle to the running program itself, a valid module that
  // lacks the wanted names. The first entry is already missing, hence the result 1.
  void* self = ::dlopen(nullptr, RTLD_NOW);
  EXPECT_EQ(linklib::ResolveFunctionTable(self, nullptr), -1);
  EXPECT_EQ(linklib::ResolveFunctionTable(self, table.data()), 1);  // this program exports none of them
}

// Input and expected output of the candidate list alone; no file has to exist. An empty zrvDir
// means set but empty, which differs from null.
struct CandidateListCase {
  const char* name;
  const char* programDir;
  const char* zrvDir;  // null: unset
  std::vector<const char*> expected;
};

std::ostream& operator<<(std::ostream& out, const CandidateListCase& c) { return out << c.name; }

class CandidateList : public ::testing::TestWithParam<CandidateListCase> {};

TEST_P(CandidateList, FollowsTheSearchOrder) {
  const CandidateListCase& c = GetParam();
  if (c.zrvDir != nullptr) ::setenv("ZRV_DIR", c.zrvDir, 1); else ::unsetenv("ZRV_DIR");
  QStringList expected;
  for (const char* e : c.expected) expected << QString::fromLatin1(e);
  EXPECT_EQ(linklib::LinkLibraryCandidates(QStringLiteral("zrvCLNK.so"), QString::fromLatin1(c.programDir)), expected);
  ::unsetenv("ZRV_DIR");
}

// The pair sits on both sides of the limit: 1110 characters are accepted and 1111 are not. They
// live at namespace scope because the case table keeps only a c_str() pointer.
const std::string kLongZrvDir = "/" + std::string(1109, 'x');  // 1110 characters: fits
const std::string kTooLongZrvDir = "/" + std::string(1110, 'x');

// The parent entries keep their "/../" as written, and a program in "/" gets none. An empty or
// overlong ZRV_DIR adds no entries at all, not a shortened path. The bare file name closes each
// list.
INSTANTIATE_TEST_SUITE_P(
    Cases, CandidateList,
    ::testing::Values(
        CandidateListCase{"Plain", "/opt/ctl/", nullptr,
                          {"/opt/ctl/zrvCLNK.so", "/opt/ctl/_SYS/zrvCLNK.so", "/opt/ctl/../zrvCLNK.so",
                           "/opt/ctl/../_SYS/zrvCLNK.so", "zrvCLNK.so"}},
        CandidateListCase{"RootFolderHasNoParent", "/", nullptr, {"/zrvCLNK.so", "/_SYS/zrvCLNK.so", "zrvCLNK.so"}},
        CandidateListCase{"ZrvDir", "/", "/lib/zrv", {"/zrvCLNK.so", "/_SYS/zrvCLNK.so", "/lib/zrv/zrvCLNK.so",
                                                       "/lib/zrv/_SYS/zrvCLNK.so", "zrvCLNK.so"}},
        CandidateListCase{"ZrvDirEmpty", "/", "", {"/zrvCLNK.so", "/_SYS/zrvCLNK.so", "zrvCLNK.so"}},
        CandidateListCase{"ZrvDirTooLong", "/", kTooLongZrvDir.c_str(),
                          {"/zrvCLNK.so", "/_SYS/zrvCLNK.so", "zrvCLNK.so"}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(CandidateList, AZrvDirThatFitsItsRoomIsUsed) {
  ::setenv("ZRV_DIR", kLongZrvDir.c_str(), 1);
  const QStringList candidates = linklib::LinkLibraryCandidates(QStringLiteral("zrvCLNK.so"), QStringLiteral("/"));
  ::unsetenv("ZRV_DIR");
  // Two entries for the program folder, two for ZRV_DIR and the bare name; index 2 is therefore
  // the first one built from ZRV_DIR.
  ASSERT_EQ(candidates.size(), 5);
  EXPECT_EQ(candidates[2], QString::fromStdString(kLongZrvDir) + QStringLiteral("/zrvCLNK.so"));
}

}  // namespace
