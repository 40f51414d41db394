/*
 * Sets up a private program folder, a controller emulator and a window for each test, and
 * generates journals to serve. The parts are tied together by environment variables: the
 * constructor clears inherited ones and redirects TMPDIR, and startController maps COM2 to the
 * emulator's line. A test therefore starts the controller before it opens the link. The window is
 * created at its first use and closed before the variables are removed.
 */
#include "tests/e2e/ctlaccess_fixture.h"

#include <QFile>
#include <cstdlib>

#include "zarven/journal_generator.h"

namespace e2e {

CtlaccessTest::CtlaccessTest() {
  ::unsetenv("ZRV_DIR");
  ::unsetenv("ZRVCLNK_INI");
  ::unsetenv("ZRVCLNK_COM2");
  // The staging file of this test's program stays in a folder of its own.
  ::setenv("TMPDIR", QFile::encodeName(staging_.path()).constData(), 1);
  // The library lies beside the program, in the folder that the window's program location is built
  // from.
  QFile::copy(QStringLiteral(ZRVCLNK_MODULE_PATH), program_.filePath(QStringLiteral("zrvCLNK.so")));
  // An empty file stands at the program's path; window() uses the path and does not run the file.
  writeFile(program_.filePath(QStringLiteral("ctlaccess")), QByteArray());
}

CtlaccessTest::~CtlaccessTest() {
  // Done first, so the shutdown still finds the emulator, the folders and TMPDIR in place.
  closeWindow();
  ::unsetenv("ZRVCLNK_COM2");
  ::unsetenv("TMPDIR");
}

// Does nothing without a window, so a test may close it early and the destructor may call this
// again. After that window() builds a new one on the same folder.
void CtlaccessTest::closeWindow() {
  if (window_) window_->close();
  window_.reset();
}

// Starts the window if there is none yet, because the name comes from its state.
QString CtlaccessTest::stagingPath() { return window().state().staging().BuildTempFileName(ctlaccess::kFileNameRoom); }

void CtlaccessTest::startController(const QStringList& arguments) {
  // On failure this leaves only this function: COM2 stays unmapped and the test itself goes on.
  ASSERT_TRUE(emulator_.start(arguments)) << emulator_.errorText().toStdString();
  ::setenv("ZRVCLNK_COM2", QFile::encodeName(emulator_.linkPath()).constData(), 1);
}

testsupport::WindowUnderTest& CtlaccessTest::window() {
  if (!window_) {
    const auto program = platform::ProgramLocation::fromPath(program_.filePath(QStringLiteral("ctlaccess")));
    window_ = std::make_unique<testsupport::WindowUnderTest>(ctlaccess::MainWindowHost{program, &boxes_, &dialogs_});
    EXPECT_TRUE(window_->started());
  }
  return *window_;
}

testsupport::WindowUnderTest& CtlaccessTest::openWindow() {
  auto& w = window();
  w.SBtnComOpenClose->click();
  EXPECT_EQ(w.state().link.IsOpen, 1);
  return w;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray CtlaccessTest::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Replaces earlier content. A file that cannot be opened is passed over without a word, and the
// test notices it only later.
void CtlaccessTest::writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

QByteArray makeJournal(uint32_t records, uint16_t recordSize, qsizetype* headerSize) {
  zarven::JournalDescription description;
  description.controllerName = "Котельная №2, насосная";
  description.versionText = "КТ-4 вер. 2.17";
  description.variables = {{10, zarven::VariableType::Float32, "Т подачи"},
                           {11, zarven::VariableType::Float32, "Т обратки"},
                           {20, zarven::VariableType::Int16, "Давление"}};
  description.recordSize = recordSize;
  zarven::RecordRun run;
  run.count = records;
  run.start = zarven::RecordTime{2026, 11, 30, 23, 59, 0, 250};
  // The run crosses the end of a month: the 41st record comes 60 seconds after the first, at
  // 00:00:00.250 on 1 December.
  run.stepMs = 1500;
  // Different for neighbouring records and variables: record 3 and variable 2 give 3.5.
  run.valueOf = [](uint32_t record, std::size_t variable) { return record * 0.5 + static_cast<double>(variable); };
  const zarven::Journal journal = zarven::buildJournal(description, run);
  if (headerSize != nullptr) *headerSize = static_cast<qsizetype>(journal.header.size());
  QByteArray bytes(reinterpret_cast<const char*>(journal.header.data()), static_cast<qsizetype>(journal.header.size()));
  bytes.append(reinterpret_cast<const char*>(journal.data.data()), static_cast<qsizetype>(journal.data.size()));
  return bytes;
}

}  // namespace e2e
