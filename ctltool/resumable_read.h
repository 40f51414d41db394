#pragma once
// A journal or software image read that can go on where an earlier one
// stopped. Its bytes go to TARGET.partial as they come, and TARGET.partial.json
// says what they are: the target, the network number, the areas' sizes, for a
// journal a checksum of the header bytes held, how many bytes are held with
// their checksum, and the portion size read with. Both stay on disk whatever
// ends the read, a kill included; the record is brought up to date as the
// read goes, so it may tell of fewer bytes than the file holds, never more.
// A later read goes on from them only when every one of these still holds
// (the journal header read again from the controller as far as the partial
// file holds it, and the partial file's last bytes and a few spread over it
// read again and compared byte for byte); otherwise it reads from the start
// and says why. The partial file and its record count only when they are the
// user's own, reached through no link, and no one else may write them.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/services/flash_readout.h"
#include "ctlaccess/transfer/transfer.h"
#include "platform/partial_file.h"

namespace ctltool {

enum class ResumableKind { Journal, Flash };

// Where an unfinished read of `target` is kept, and its record.
QString PartialPath(const QString& target);
QString PartialRecordPath(const QString& target);

// What a partial file is, as its record says.
struct PartialRecord {
  QString target;  // the target's file name, without its folder
  ResumableKind kind = ResumableKind::Journal;
  int net = 0;
  std::vector<uint32_t> sizes;  // the areas read: header and data, or the image
  uint32_t reportedSize = 0;    // flash: the size the controller reported
  QByteArray headerChecksum;    // journal: SHA-256 of the header bytes held
  uint64_t bytes = 0;           // the bytes held, from the partial file's start
  QByteArray checksum;          // SHA-256 of those bytes
  QString portion;              // the --portion setting it was read with

  QJsonObject toJson() const;
  static std::optional<PartialRecord> fromJson(const QJsonObject& fields);
};

// The sink of a resumable read.
class ResumableRead final : public ctlaccess::TransferSink {
 public:
  // `portion` is the --portion setting as written, kept in the record;
  // `tell` hears what the user is to know: going on, starting over and why,
  // what was kept.
  ResumableRead(ctlaccess::ProgramState& state, ResumableKind kind, QString target, platform::Replacing replacing,
                QString portion, std::function<void(const QString&)> tell);

  // Flash: the size the controller reported, when the odd-size answer reads
  // another.
  void noteReportedSize(uint32_t reported) { reportedSize_ = reported; }

  ctlaccess::Outcome<uint64_t> resumeFrom(const std::vector<ctlaccess::TransferPhase>& phases) override;
  ctlaccess::Outcome<ctlaccess::Done> begin() override;
  ctlaccess::Outcome<ctlaccess::Done> write(std::span<const uint8_t> bytes) override;
  ctlaccess::Outcome<QString> keep() override;
  void end() override;

  // The bytes the read went on from (0: it read from the start).
  uint64_t heldBytes() const { return held_; }
  // The bytes the partial file keeps now that the read ended unfinished.
  uint64_t keptBytes() const { return kept_; }

 private:
  // Why the partial file does not belong to this read; empty when it does.
  QString mismatch(const PartialRecord& record) const;
  // The checksum of the first `count` bytes of the controller's journal header.
  ctlaccess::Outcome<QByteArray> controllerHeaderChecksum(uint32_t count);
  // The controller's bytes [from, to) of `phase`'s area, handed to `take`.
  ctlaccess::Outcome<ctlaccess::Done> readFromController(const ctlaccess::TransferPhase& phase, uint32_t from, uint32_t to,
                                                         const std::function<void(QByteArrayView)>& take);
  // Where the controller's bytes differ from the first `held` of the partial
  // file, read again in a few places; empty when they are the same.
  ctlaccess::Outcome<QString> sampleMismatch(uint64_t held);
  // Reads the first `count` bytes of the partial file into the checksums;
  // false when it holds fewer or cannot be read.
  bool takeHeldBytes(uint64_t count);
  void resetChecksums();
  ctlaccess::Outcome<ctlaccess::Done> writeRecord();
  uint64_t total() const;

  ctlaccess::ProgramState& state_;
  ResumableKind kind_;
  QString target_;
  platform::Replacing replacing_;
  QString portion_;
  std::function<void(const QString&)> tell_;
  std::vector<ctlaccess::TransferPhase> phases_;
  std::vector<uint32_t> sizes_;
  std::optional<uint32_t> reportedSize_;
  platform::PartialFile file_;
  QCryptographicHash checksum_{QCryptographicHash::Sha256};
  QCryptographicHash headerChecksum_{QCryptographicHash::Sha256};
  uint64_t held_ = 0;
  uint64_t written_ = 0;  // held and written in this run, from the file's start
  uint64_t kept_ = 0;
  bool placed_ = false;
  QElapsedTimer sinceRecord_;
};

// The odd-size answer, with the size the controller reported noted for the
// record.
class ReportedSizeNoting final : public ctlaccess::OddFlashSizePolicy {
 public:
  ReportedSizeNoting(ctlaccess::OddFlashSizePolicy& answer, ResumableRead& read) : answer_(answer), read_(read) {}
  std::optional<uint32_t> sizeToRead(uint32_t reported) override {
    read_.noteReportedSize(reported);
    return answer_.sizeToRead(reported);
  }

 private:
  ctlaccess::OddFlashSizePolicy& answer_;
  ResumableRead& read_;
};

}  // namespace ctltool
