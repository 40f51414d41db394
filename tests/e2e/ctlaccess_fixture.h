#pragma once
// ctlaccess as a user meets it: a program folder of its own with the real
// zrvCLNK.so beside the program, COM2 mapped to a controller emulator on a
// pseudo-terminal, and the user's answers scripted.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "ctlaccess/window/tests/window_under_test.h"
#include "tests/support/emulator_process.h"
#include "tests/support/scripted_prompts.h"

namespace e2e {

class CtlaccessTest : public ::testing::Test {
 protected:
  CtlaccessTest();
  ~CtlaccessTest() override;

  // Starts the emulator with `arguments` and maps COM2 to it.
  void startController(const QStringList& arguments);
  // The window, started the way the program starts it.
  testsupport::WindowUnderTest& window();
  // The window with its link opened by the open button.
  testsupport::WindowUnderTest& openWindow();

  QString programFolder() const { return program_.path(); }
  QString settingsPath() const { return program_.filePath(QStringLiteral("ctlaccess.ini")); }
  // Ends the window as the program's end does: the shutdown sequence runs.
  void closeWindow();
  // The staging file's name in the run's folder under the test's TMPDIR.
  QString stagingPath();
  QString outputPath(const QString& name) const { return output_.filePath(name); }
  static QByteArray readFile(const QString& path);
  static void writeFile(const QString& path, const QByteArray& bytes);

  testsupport::EmulatorProcess emulator_;
  testsupport::ScriptedMessageBoxes boxes_;
  testsupport::ScriptedFileDialogs dialogs_;

 private:
  QTemporaryDir program_;
  QTemporaryDir output_;
  QTemporaryDir staging_;
  std::unique_ptr<testsupport::WindowUnderTest> window_;
};

// A journal in our format, as the generator builds it, as one file's bytes;
// `headerSize` receives the length of its header area.
QByteArray makeJournal(uint32_t records, uint16_t recordSize, qsizetype* headerSize = nullptr);

}  // namespace e2e
