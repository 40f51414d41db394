#pragma once
// Runs the controller emulator ctlemu for a test: started with the test's
// arguments on a pseudo-terminal linked from a fresh temporary folder, ready
// once it says so, stopped with SIGTERM when the object goes, and by the
// kernel with SIGTERM when the thread that started it ends (a test killed or
// crashed leaves no emulator behind).
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <optional>

namespace testsupport {

class EmulatorProcess {
 public:
  EmulatorProcess() = default;
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;
  ~EmulatorProcess();

  // Starts ctlemu with `arguments`. Unless they name a line themselves
  // (--pty-link, --device, --tcp-listen), a --pty-link into the temporary
  // folder is added. Waits until the ready line or the deadline; false, with
  // errorText(), when ctlemu failed or did not get ready in time.
  bool start(const QStringList& arguments, std::chrono::milliseconds deadline = std::chrono::seconds(20));

  // The link that start() added; empty when the arguments named the line.
  QString linkPath() const { return linkPath_; }
  // What the ready line names: the pty device, the serial device, or HOST:PORT.
  QString readyName() const { return readyName_; }
  QString errorText() const { return errorText_; }
  // All ctlemu wrote to standard error so far (its --log lines, its messages).
  QString errorLog() const;
  // Waits until standard error holds `text`; false by the deadline.
  bool waitForLog(const QString& text, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // A fresh path in the temporary folder, for files the test gives ctlemu.
  QString temporaryPath(const QString& name) const;

  // Sends SIGTERM and waits; the exit code, or nothing when it had to be killed.
  std::optional<int> stop(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  // Waits for ctlemu to end by itself; its exit code, or nothing by the deadline.
  std::optional<int> waitForExit(std::chrono::milliseconds deadline);

  // ctlemu's process id while it runs, else 0.
  qint64 processId() const { return process_.processId(); }

  static QString programPath();

 private:
  std::optional<int> exitCode() const;

  QTemporaryDir folder_;
  QProcess process_;
  QString linkPath_;
  QString readyName_;
  QString errorText_;
};

}  // namespace testsupport
