#include "bench/journal_download_rig.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace bench {
namespace {

const QString kSaveQuestion = QStringLiteral("Записать журнал в файл");

uint32_t tickCount() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

QStringList JournalShape::emulatorArguments() const {
  return {QStringLiteral("--journal-records"), QString::number(records), QStringLiteral("--record-size"),
          QString::number(recordSize)};
}

std::optional<JournalShape> parseJournalShape(const char* text) {
  const QList<QByteArray> parts = QByteArray(text).split('x');
  if (parts.size() != 2) return std::nullopt;
  bool recordsOk = false;
  bool sizeOk = false;
  const uint records = parts[0].toUInt(&recordsOk);
  const uint recordSize = parts[1].toUInt(&sizeOk);
  if (!recordsOk || !sizeOk || records > 65535 || recordSize > 65535) return std::nullopt;
  return JournalShape{records, static_cast<uint16_t>(recordSize)};
}

EmulatorLine::~EmulatorLine() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished();
  }
}

bool EmulatorLine::start(const QStringList& arguments) {
  if (!folder_.isValid()) {
    errorText_ = QStringLiteral("no temporary folder: ") + folder_.errorString();
    return false;
  }
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.start(QStringLiteral(CTL_CTLEMU_PATH), arguments + QStringList{QStringLiteral("--pty-link"), linkPath()});
  const QDeadlineTimer deadline(std::chrono::minutes(2));
  while (!deadline.hasExpired()) {
    if (process_.canReadLine()) {
      if (process_.readLine().startsWith("ready ")) return true;
      continue;
    }
    if (process_.state() == QProcess::NotRunning) break;
    process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  }
  if (process_.state() != QProcess::NotRunning) {
    errorText_ = QStringLiteral("ctlemu did not get ready in time");
  } else if (process_.error() == QProcess::FailedToStart) {
    errorText_ = QStringLiteral("ctlemu did not start: ") + process_.errorString();
  } else {
    errorText_ = QStringLiteral("ctlemu ended with code %1").arg(process_.exitCode());
  }
  return false;
}

platform::BoxAnswer JournalDownloadRig::User::show(const QString& text, const QString& caption,
                                                   platform::BoxType type) {
  if (type == platform::BoxType::Question && text == kSaveQuestion) {
    if (rig_.onSaveQuestion) rig_.onSaveQuestion();
    return platform::BoxAnswer::Yes;
  }
  std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
  sawFailure = true;
  return platform::BoxAnswer::No;
}

std::optional<QString> JournalDownloadRig::User::askSaveFileName(const QString&, const QString&) {
  return rig_.targetPath();
}

std::optional<QString> JournalDownloadRig::User::askOpenFileName(const QString&, const QString&) {
  return std::nullopt;
}

void JournalDownloadRig::Panel::stepBar() {
  if (rig_.onPortion) rig_.onPortion();
}

JournalDownloadRig::JournalDownloadRig()
    : transport_(context_, ctlaccess::TransportHost{&library_.functions, &user_, &pending_,
                                                    [](int ms) {
                                                      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                                                    },
                                                    program_.fileName}),
      staging_(ctlaccess::StagingHost{&user_, program_.path, program_.dir, program_.fileName,
                                      [this] { return work_.path() + u'/'; }}),
      transfer_(ctlaccess::TransferHost{&transport_, &settings_, &staging_, &panel_, &user_, &historyEntries_, [] {},
                                        tickCount}) {}

bool JournalDownloadRig::bind() {
  if (!work_.isValid()) {
    std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(work_.errorString()));
    return false;
  }
  // The library's settings stay in our folder, out of the build tree.
  ::setenv("ZRVCLNK_INI", QFile::encodeName(work_.filePath(QStringLiteral("zrvCLNK.ini"))).constData(), 1);
  if (linklib::BindLinkLibrary(library_, linklib::BindingHost{program_, &user_}) != 0) return false;
  library_.functions.init();
  return true;
}

bool JournalDownloadRig::connect(const QString& line) {
  library_.functions.close(context_.Port);
  ::setenv(QStringLiteral("ZRVCLNK_COM%1").arg(context_.Port + 1).toLatin1().constData(),
           QFile::encodeName(line).constData(), 1);
  const int32_t result = library_.functions.open(context_.Port);
  context_.IsOpen = result < 0 ? 0 : 1;
  if (result < 0) transport_.ShowLinkError(result, line);
  return result >= 0;
}

DownloadOutcome JournalDownloadRig::download() {
  user_.sawFailure = false;
  last_ = {};
  ctlaccess::SBtnJurLinkClick(transfer_, false, last_, history_);
  DownloadOutcome outcome;
  outcome.saved = !user_.sawFailure && last_.LastJournalFile == targetPath();
  outcome.headerSize = last_.LastJournalHeaderSize;
  outcome.dataSize = last_.LastJournalDataSize;
  const QFileInfo saved(targetPath());
  outcome.fileSize = saved.exists() ? saved.size() : -1;
  QFile::remove(targetPath());
  return outcome;
}

ProcessMemory readProcessMemory() {
  ProcessMemory memory;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) memory.peakKiB = std::strtoull(line.c_str() + 6, nullptr, 10);
    if (line.rfind("VmRSS:", 0) == 0) memory.currentKiB = std::strtoull(line.c_str() + 6, nullptr, 10);
  }
  return memory;
}

}  // namespace bench
