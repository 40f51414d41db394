/*
 * Runs the ctltool binary as a child process and returns its exit code with both output streams
 * decoded as text. A test that needs a controller calls startController() first, because run()
 * adds --device just when the emulator has a link path, while runPlain() leaves the arguments
 * alone. Both go through start(), which builds the child's environment, and finished(), and a test
 * can use these two itself with waitUntil() between them to act on a running process. Program,
 * staging and output files lie in separate temporary folders, so leftovers of one kind don't mix
 * with another.
 */
#pragma once
// ctltool as a script meets it: the real binary beside the real zrvCLNK.so in
// a program folder of its own, COM2 mapped by --device to ctlemu on a
// pseudo-terminal, its files in a folder of the test's own.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <map>

#include "ctltool/exit_codes.h"
#include "tests/support/emulator_process.h"
#include "zarven/journal_generator.h"

namespace ctltool {

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

class CtltoolTest : public ::testing::Test {
 protected:
  CtltoolTest() {
    QFile::copy(QStringLiteral(CTLTOOL_PATH), program_.filePath(QStringLiteral("ctltool")));
    QFile::copy(QStringLiteral(ZRVCLNK_MODULE_PATH), program_.filePath(QStringLiteral("zrvCLNK.so")));
  }

  void startController(const QStringList& arguments) {
    ASSERT_TRUE(emulator_.start(arguments)) << emulator_.errorText().toStdString();
  }

  // ctltool with `arguments`, COM2 mapped to the emulator.
  ToolRun run(QStringList arguments) {
    if (!emulator_.linkPath().isEmpty()) arguments << QStringLiteral("--device") << emulator_.linkPath();
    return runPlain(arguments);
  }

  ToolRun runPlain(const QStringList& arguments) {
    QProcess process;
    start(process, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return finished(process);
  }

  void start(QProcess& process, const QStringList& arguments,
             const std::map<QString, QString>& extraEnvironment = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ZRV_DIR", "ZRVCLNK_INI", "ZRVCLNK_COM2", "DISPLAY", "WAYLAND_DISPLAY"}) {
      environment.remove(QString::fromLatin1(name));
    }
    // ctltool speaks English unless a test asks for another language.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // These come after the defaults, so a test can override LC_ALL or put back a removed name, and
    // before TMPDIR and HOME, which a test can't move off the staging folder.
    for (const auto& [name, value] : extraEnvironment) environment.insert(name, value);
    environment.insert(QStringLiteral("TMPDIR"), staging_.path());
    environment.insert(QStringLiteral("HOME"), staging_.path());
    process.setProcessEnvironment(environment);
    process.start(program_.filePath(QStringLiteral("ctltool")), arguments);
    EXPECT_TRUE(process.waitForStarted());
  }

  static ToolRun finished(QProcess& process) {
    // QProcess gives no valid exit code after a crash, so -1 stands for a process that a signal
    // ended.
    return ToolRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
  }

  // Waits until `condition` holds, looking every few milliseconds; false when
  // the process `running` ended first or the deadline passed.
  static bool waitUntil(const std::function<bool()>& condition, const QProcess& running,
                        std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before the process state, so one that already holds counts even if
    // the process has ended.
    while (!condition()) {
      if (running.state() != QProcess::Running || waited.elapsed() > deadline.count()) return false;
      QThread::msleep(5);
    }
    return true;
  }

  QString output(const QString& name) const { return output_.filePath(name); }
  QString programFolder() const { return program_.path(); }
  // Hidden adds dot files, so a temporary file left behind under such a name is listed too.
  QStringList outputFiles() const { return QDir(output_.path()).entryList(QDir::Files | QDir::Hidden); }

  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }

  // A journal in our format; `headerSize` receives its header's length.
  static QByteArray makeJournal(uint32_t records, qsizetype* headerSize, const char* controllerName = "Котельная №2") {
    zarven::JournalDescription description;
    description.controllerName = controllerName;
    description.versionText = "КТ-4 вер. 2.17";
    description.variables = {{10, zarven::VariableType::Float32, "Т подачи"}};
    description.recordSize = 24;
    zarven::RecordRun recordRun;
    recordRun.count = records;
    // At 1500 ms a step, record 40 comes 60 s after the first, so a run of more than 40 records
    // crosses midnight into December.
    recordRun.start = zarven::RecordTime{2026, 11, 30, 23, 59, 0, 250};
    recordRun.stepMs = 1500;
    recordRun.valueOf = [](uint32_t record, std::size_t) { return record * 0.5; };
    const zarven::Journal journal = zarven::buildJournal(description, recordRun);
    *headerSize = static_cast<qsizetype>(journal.header.size());
    // headerSize is written through without a check, so it must not be null; the data begins at
    // exactly that offset in the result.
    QByteArray bytes(reinterpret_cast<const char*>(journal.header.data()), *headerSize);
    bytes.append(reinterpret_cast<const char*>(journal.data.data()), static_cast<qsizetype>(journal.data.size()));
    return bytes;
  }

  testsupport::EmulatorProcess emulator_;
  QTemporaryDir staging_;

 private:
  QTemporaryDir program_;
  QTemporaryDir output_;
};

}  // namespace ctltool
