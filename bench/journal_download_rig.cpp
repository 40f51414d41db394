/*
 * Runs a journal download without a window, inside a temporary folder that serves as the program
 * folder, and reads process memory from /proc. Binding comes first, since it creates the program
 * state that connecting and downloading dereference; a connection then points the port at a line,
 * and each download reads over it into a file. Message boxes and progress steps come back through
 * the rig's own members, so a failure shown in a box marks the download as not saved even when the
 * read itself succeeds.
 */
#include "bench/journal_download_rig.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ctlaccess/transfer/output_file_sink.h"
#include "link/port_settings.h"

namespace bench {
namespace {

// The file sink, telling when every byte has arrived.
class NotifyingSink final : public ctlaccess::TransferSink {
 public:
  // The callback is held by reference, so the function passed in must outlive the sink; download()
  // passes the rig's own member.
  NotifyingSink(const QString& target, const std::function<void()>& allRead) : file_(target, platform::Replacing::Allowed), allRead_(allRead) {}
  ctlaccess::Outcome<ctlaccess::Done> begin() override { return file_.begin(); }
  ctlaccess::Outcome<ctlaccess::Done> write(std::span<const uint8_t> bytes) override { return file_.write(bytes); }
  ctlaccess::Outcome<QString> keep() override {
    if (allRead_) allRead_();
    return file_.keep();
  }
  void end() override { file_.end(); }

 private:
  ctlaccess::OutputFileSink file_;
  const std::function<void()>& allRead_;
};

}  // namespace

QStringList JournalShape::emulatorArguments() const {
  return {QStringLiteral("--journal-records"), QString::number(records), QStringLiteral("--record-size"),
          QString::number(recordSize)};
}

std::optional<JournalShape> parseJournalShape(const char* text) {
  const QList<QByteArray> parts = QByteArray(text).split('x');
  // Exactly one x is accepted: 65535x4096 gives two parts, while 4096 alone gives one and 1x2x3
  // gives three.
  if (parts.size() != 2) return std::nullopt;
  bool recordsOk = false;
  bool sizeOk = false;
  const uint records = parts[0].toUInt(&recordsOk);
  const uint recordSize = parts[1].toUInt(&sizeOk);
  // The bounds are checked on the wide values, before the cast to 16 bits could turn 65537 into 1.
  // An empty side, as in x4096, fails to parse.
  if (!recordsOk || !sizeOk || records > 65535 || recordSize > 65535) return std::nullopt;
  return JournalShape{records, static_cast<uint16_t>(recordSize)};
}

platform::BoxAnswer JournalDownloadRig::User::show(const QString& text, const QString& caption, platform::BoxType) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
  sawFailure = true;
  return platform::BoxAnswer::No;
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
  ctlaccess::ProgramHost host{platform::ProgramLocation::fromPath(programPath), &user_, &pending_, nullptr, &panel_};
  host.temporaryFolder = [this] { return work_.path() + u'/'; };
  // The state keeps pointers to the rig's members; it is declared after them and so is destroyed
  // before them.
  state_ = std::make_unique<ctlaccess::ProgramState>(std::move(host));
  return state_->Start();
}

bool JournalDownloadRig::connect(const QString& line) {
  ctlaccess::LinkContext& context = state_->link;
  // The old line is closed before the variable is overwritten, and the variable is set before the
  // open, so that one rig can serve several emulators in turn.
  state_->library().functions.close(context.Port);
  ::setenv(linklib::overrideVariable(context.Port).constData(), QFile::encodeName(line).constData(), 1);
  const int32_t result = state_->library().functions.open(context.Port);
  context.IsOpen = result < 0 ? 0 : 1;
  if (result < 0) state_->transport().ShowLinkError(result, line);
  return result >= 0;
}

DownloadOutcome JournalDownloadRig::download() {
  // A box left over from an earlier call must not count against this download.
  user_.sawFailure = false;
  NotifyingSink sink(targetPath(), onAllRead);
  ctlaccess::JournalSizes sizes;
  const auto read = ctlaccess::ReadJournal(*state_, false, sink, sizes);
  DownloadOutcome outcome;
  outcome.saved = read.ok() && !user_.sawFailure;
  if (!read) std::fprintf(stderr, "journal not read: %s\n", qPrintable(read.failure().text));
  outcome.headerSize = sizes.headerSize;
  outcome.dataSize = sizes.dataSize;
  // The size is taken before the file is removed; the removal lets the next download start without
  // an old file.
  const QFileInfo saved(targetPath());
  outcome.fileSize = saved.exists() ? saved.size() : -1;
  QFile::remove(targetPath());
  return outcome;
}

ProcessMemory readProcessMemory(const std::string& process) {
  ProcessMemory memory;
  std::ifstream status("/proc/" + process + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The number starts after the six characters of the label; strtoull skips the blanks and stops
    // at the unit, so "VmHWM:   5120 kB" gives 5120. If the status file cannot be opened, both
    // values stay 0.
    if (line.rfind("VmHWM:", 0) == 0) memory.peakKiB = std::strtoull(line.c_str() + 6, nullptr, 10);
    if (line.rfind("VmRSS:", 0) == 0) memory.currentKiB = std::strtoull(line.c_str() + 6, nullptr, 10);
  }
  return memory;
}

}  // namespace bench
