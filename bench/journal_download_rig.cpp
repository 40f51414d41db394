#include "bench/journal_download_rig.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {
namespace {

const QString kSaveQuestion = QStringLiteral("Записать журнал в файл");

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

JournalDownloadRig::JournalDownloadRig() = default;

bool JournalDownloadRig::bind() {
  if (!work_.isValid()) {
    std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(work_.errorString()));
    return false;
  }
  // The link library's settings stay in our folder, out of the build tree.
  ::setenv("ZRVCLNK_INI", QFile::encodeName(work_.filePath(QStringLiteral("zrvCLNK.ini"))).constData(), 1);
  const QString library = platform::currentProgram().dir + QString::fromLatin1(linklib::kLinkLibraryFileName);
  if (!QFile::copy(library, work_.filePath(QString::fromLatin1(linklib::kLinkLibraryFileName)))) {
    std::fprintf(stderr, "cannot copy %s\n", qPrintable(library));
    return false;
  }
  const QString programPath = work_.filePath(QStringLiteral("ctlaccess"));
  ctlaccess::ProgramHost host{platform::ProgramLocation::fromPath(programPath), &user_, &pending_, &user_, &panel_};
  host.temporaryFolder = [this] { return work_.path() + u'/'; };
  state_ = std::make_unique<ctlaccess::ProgramState>(std::move(host));
  return state_->Start();
}

bool JournalDownloadRig::connect(const QString& line) {
  ctlaccess::LinkContext& context = state_->link;
  state_->library.functions.close(context.Port);
  ::setenv(QStringLiteral("ZRVCLNK_COM%1").arg(context.Port + 1).toLatin1().constData(),
           QFile::encodeName(line).constData(), 1);
  const int32_t result = state_->library.functions.open(context.Port);
  context.IsOpen = result < 0 ? 0 : 1;
  if (result < 0) state_->transport.ShowLinkError(result, line);
  return result >= 0;
}

DownloadOutcome JournalDownloadRig::download() {
  user_.sawFailure = false;
  state_->lastJournal = {};
  ctlaccess::SBtnJurLinkClick(*state_, false);
  const ctlaccess::LastJournal& last = state_->lastJournal;
  DownloadOutcome outcome;
  outcome.saved = !user_.sawFailure && last.LastJournalFile == targetPath();
  outcome.headerSize = last.LastJournalHeaderSize;
  outcome.dataSize = last.LastJournalDataSize;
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
