#pragma once
// A journal or software image read that can go on where an earlier one
// stopped. What an unfinished read got whole stays beside its target in
// TARGET.partial, and TARGET.partial.json says what it is: the target, the
// network number, the areas' sizes, for a journal a checksum of the header
// bytes it holds, its own length and checksum, and the portion size it was
// read with. A later read goes on from it only when every one of these still
// holds (the journal header read again from the controller as far as the
// partial file holds it); otherwise it reads from the start and says why.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/services/flash_readout.h"
#include "ctlaccess/transfer/transfer.h"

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
  std::vector<uint32_t> sizes;      // the areas read: header and data, or the image
  uint32_t reportedSize = 0;        // flash: the size the controller reported
  QByteArray headerChecksum;        // journal: SHA-256 of the header bytes held
  uint64_t bytes = 0;               // the partial file's length
  QByteArray checksum;              // SHA-256 of the partial file
  QString portion;                  // the --portion setting it was read with

  QJsonObject toJson() const;
  static std::optional<PartialRecord> fromJson(const QJsonObject& fields);
};

class ResumableRead {
 public:
  // `portion` is the --portion setting as written, kept in the record;
  // `tell` hears what the user is to know: going on, starting over and why,
  // what was kept.
  ResumableRead(ctlaccess::ProgramState& state, ResumableKind kind, QString target, QString portion,
                std::function<void(const QString&)> tell);

  // The file sink's part: the partial file, and how much of it this read
  // goes on from.
  ctlaccess::ResumableOutput output();
  // Flash: the size the controller reported, when the odd-size answer reads
  // another.
  void noteReportedSize(uint32_t reported) { reportedSize_ = reported; }
  // After the read: when it ended whole, the partial file and its record go;
  // otherwise what the sink kept is described.
  void finish(bool whole, const ctlaccess::OutputFileSink& sink);

 private:
  ctlaccess::Outcome<uint64_t> resumeFrom(const std::vector<ctlaccess::TransferPhase>& phases);
  // Why the partial file does not belong to this read; empty when it does.
  QString mismatch(const PartialRecord& record, const std::vector<uint32_t>& sizes) const;
  // The checksum of the first `count` bytes of the controller's journal header.
  ctlaccess::Outcome<QByteArray> controllerHeaderChecksum(uint32_t count);
  void describeKept(uint64_t kept);

  ctlaccess::ProgramState& state_;
  ResumableKind kind_;
  QString target_;
  QString portion_;
  std::vector<uint32_t> sizes_;
  std::optional<uint32_t> reportedSize_;
  std::function<void(const QString&)> tell_;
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
