/*
 * Starts ctlemu as a child process and follows it through two channels: standard output, read line
 * by line until the ready line appears, and standard error, sent to a file in the temporary folder
 * that can be reread even after the process has ended. start() comes first; the waits and stop()
 * then act on the same QProcess, and a failed start() leaves its reason in errorText_.
 */
#include "tests/support/emulator_process.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <csignal>
#include <thread>

namespace testsupport {

// Waits for ctlemu to end before folder_ and the log in it are removed.
EmulatorProcess::~EmulatorProcess() { stop(); }

QString EmulatorProcess::programPath() { return QStringLiteral(CTL_CTLEMU_PATH); }

QString EmulatorProcess::temporaryPath(const QString& name) const { return folder_.filePath(name); }

QString EmulatorProcess::errorLog() const {
  QFile log(temporaryPath(QStringLiteral("ctlemu.stderr")));
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Rereads the whole log every 10 ms and looks before checking the deadline, so text already there
// is found even with a zero deadline.
bool EmulatorProcess::waitForLog(const QString& text, std::chrono::milliseconds deadline) const {
  const QDeadlineTimer timer(deadline);
  while (!errorLog().contains(text)) {
    if (timer.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool EmulatorProcess::start(const QStringList& arguments, std::chrono::milliseconds deadline) {
  if (!folder_.isValid()) {
    errorText_ = QStringLiteral("no temporary folder: ") + folder_.errorString();
    return false;
  }
  QStringList all = arguments;
  // A prefix match, so an option joined to its value by an equals sign counts too.
  const bool namesLine = std::any_of(arguments.begin(), arguments.end(), [](const QString& a) {
    return a.startsWith(QLatin1String("--pty-link")) || a.startsWith(QLatin1String("--device")) ||
           a.startsWith(QLatin1String("--tcp-listen"));
  });
  if (!namesLine) {
    linkPath_ = temporaryPath(QStringLiteral("line"));
    all << QStringLiteral("--pty-link") << linkPath_;
  }
  process_.setStandardErrorFile(temporaryPath(QStringLiteral("ctlemu.stderr")));
  // Between fork and exec: the death signal outlives exec; a parent gone
  // before it was set leaves the child to init, so the child ends at once.
  const pid_t parent = ::getpid();
  process_.setChildProcessModifier([parent] {
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
  });
  process_.start(programPath(), all);

  const QDeadlineTimer timer(deadline);
  while (!timer.hasExpired()) {
    // Buffered lines are drained before the process state is looked at, so a ready line from a
    // process that has already ended still counts.
    if (process_.canReadLine()) {
      const QString line = QString::fromUtf8(process_.readLine()).trimmed();
      if (line.startsWith(QLatin1String("ready "))) {
        // Drops the six characters of the prefix: "ready /dev/pts/3" gives "/dev/pts/3".
        readyName_ = line.mid(6);
        return true;
      }
      continue;
    }
    if (process_.state() == QProcess::NotRunning) break;
    process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, timer.remainingTime())));
  }
  errorText_ = process_.state() == QProcess::NotRunning
                   ? QStringLiteral("ctlemu ended with code %1: %2").arg(process_.exitCode()).arg(errorLog())
                   : QStringLiteral("ctlemu did not get ready in time: ") + errorLog();
  return false;
}

std::optional<int> EmulatorProcess::stop(std::chrono::milliseconds deadline) {
  if (process_.state() == QProcess::NotRunning) return exitCode();
  process_.terminate();
  if (!process_.waitForFinished(static_cast<int>(deadline.count()))) {
    process_.kill();
    process_.waitForFinished();
    return std::nullopt;
  }
  return exitCode();
}

std::optional<int> EmulatorProcess::waitForExit(std::chrono::milliseconds deadline) {
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(static_cast<int>(deadline.count()))) {
    return std::nullopt;
  }
  return exitCode();
}

// A process ended by a signal has no exit code, so a ctlemu that dies of SIGTERM instead of
// handling it gives nothing.
std::optional<int> EmulatorProcess::exitCode() const {
  if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return process_.exitCode();
}

}  // namespace testsupport
