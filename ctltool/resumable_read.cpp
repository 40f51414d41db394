/*
 * Keeps the bytes of a controller read in a partial file, with a JSON record describing them, so
 * that a later read can go on from there. resumeFrom weighs record, file and controller against
 * each other and answers the offset to start at; begin then opens the file, write appends and
 * hashes, keep puts the file in the target's place, and end settles what is left unfinished. That
 * order is needed: resumeFrom fills the phases and sizes the later steps use, and begin starts the
 * timer write reads. The running checksums and the written count move together, so they describe
 * the same leading bytes.
 */
#include "ctltool/resumable_read.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "ctlaccess/transfer/output_file_sink.h"
#include "ctltool/console_host.h"
#include "ctltool/tool_text.h"
#include "platform/file_copy.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"
#include "wire/protocol.h"

namespace ctltool {
namespace {

using ctlaccess::Done;
using ctlaccess::Outcome;

// A record is a few hundred bytes; anything much larger is no record of ours.
constexpr qint64 kRecordRoom = 64 * 1024;
// How long the record may lag behind the bytes held: what came after it is
// read again after a kill.
constexpr qint64 kRecordEveryMs = 1000;
// What is read again from the controller before going on: the last bytes the
// partial file holds and as many spread over it. Another controller's bytes
// of the same sizes differ in all of them.
constexpr uint64_t kSampleBytes = 256;
// With 1000 bytes held, the samples of 256 start at 250, 500 and 744; the third spread point, 750,
// is pulled back to 744 and merges with the last-bytes sample.
constexpr uint64_t kSpreadSamples = 3;

// These words are stored in the record and compared by fromJson, so changing one makes existing
// records unreadable.
QString kindName(ResumableKind kind) {
  return kind == ResumableKind::Journal ? QStringLiteral("journal") : QStringLiteral("flash");
}

// A whole number in [0, high] held exactly by a JSON number.
std::optional<uint64_t> wholeNumber(const QJsonValue& value, uint64_t high) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // Written as a negated comparison so that NaN fails too. The range is checked before the cast,
  // because casting a double that does not fit the integer is undefined.
  if (!(number >= 0) || number > static_cast<double>(high) || std::floor(number) != number) return std::nullopt;
  return static_cast<uint64_t>(number);
}

// A SHA-256 as 64 lowercase hex digits. fromHex skips characters that are not hex, so the bytes
// are encoded again and compared; a stray character or an uppercase digit is refused that way. A
// value that is no string reads as empty and fails the length test.
std::optional<QByteArray> checksumField(const QJsonValue& value) {
  const QByteArray hex = value.toString().toLatin1();
  const QByteArray bytes = QByteArray::fromHex(hex);
  if (hex.size() != 64 || bytes.toHex() != hex) return std::nullopt;
  return bytes;
}

QString sizesText(const std::vector<uint32_t>& sizes) {
  QStringList texts;
  for (uint32_t size : sizes) texts << QString::number(size);
  return texts.join(Text::tr(" and "));
}

std::optional<PartialRecord> readRecord(const QString& path) {
  QFile file;
  if (!platform::openOwnFile(path, file)) return std::nullopt;
  // One byte more than allowed is asked for, so a file that is too long shows itself without being
  // read whole.
  const QByteArray text = file.read(kRecordRoom + 1);
  if (text.size() > kRecordRoom) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(text);
  if (!document.isObject()) return std::nullopt;
  return PartialRecord::fromJson(document.object());
}

}  // namespace

QString PartialPath(const QString& target) { return target + QStringLiteral(".partial"); }

QString PartialRecordPath(const QString& target) { return target + QStringLiteral(".partial.json"); }

QJsonObject PartialRecord::toJson() const {
  QJsonArray sizeList;
  // The sizes are widened to a signed 64-bit number, which holds each 32-bit size unchanged.
  for (uint32_t size : sizes) sizeList.append(static_cast<qint64>(size));
  QJsonObject fields{{QStringLiteral("partialOf"), target},
                     {QStringLiteral("read"), kindName(kind)},
                     {QStringLiteral("net"), net},
                     {QStringLiteral("sizes"), sizeList},
                     {QStringLiteral("bytes"), static_cast<qint64>(bytes)},
                     {QStringLiteral("sha256"), QString::fromLatin1(checksum.toHex())},
                     {QStringLiteral("portion"), portion}};
  if (kind == ResumableKind::Journal) {
    fields.insert(QStringLiteral("headerSha256"), QString::fromLatin1(headerChecksum.toHex()));
  } else {
    fields.insert(QStringLiteral("reportedSize"), static_cast<qint64>(reportedSize));
  }
  return fields;
}

// Gives a record only when each field that mismatch or resumeFrom relies on is present and in
// range. The portion is the exception: it may be missing, and mismatch does not compare it, so a
// read may go on with another portion setting.
std::optional<PartialRecord> PartialRecord::fromJson(const QJsonObject& fields) {
  PartialRecord record;
  record.target = fields.value(QStringLiteral("partialOf")).toString();
  const QString read = fields.value(QStringLiteral("read")).toString();
  if (read == kindName(ResumableKind::Journal)) {
    record.kind = ResumableKind::Journal;
  } else if (read == kindName(ResumableKind::Flash)) {
    record.kind = ResumableKind::Flash;
  } else {
    return std::nullopt;
  }
  const auto net = wholeNumber(fields.value(QStringLiteral("net")), wire::kMaxNetNumber);
  // The limit lies far below 2^53, so a count within it is exact as a JSON double, and the
  // products in sampleMismatch cannot overflow.
  const auto bytes = wholeNumber(fields.value(QStringLiteral("bytes")), uint64_t{1} << 40);
  const auto checksum = checksumField(fields.value(QStringLiteral("sha256")));
  if (record.target.isEmpty() || !net || !bytes || !checksum) return std::nullopt;
  record.net = static_cast<int>(*net);
  record.bytes = *bytes;
  record.checksum = *checksum;
  for (const QJsonValue& value : fields.value(QStringLiteral("sizes")).toArray()) {
    const auto size = wholeNumber(value, UINT32_MAX);
    if (!size) return std::nullopt;
    record.sizes.push_back(static_cast<uint32_t>(*size));
  }
  // A missing or empty list ends here. mismatch depends on it: once the record's sizes equal this
  // read's, there is a first size to take.
  if (record.sizes.empty()) return std::nullopt;
  if (record.kind == ResumableKind::Journal) {
    const auto header = checksumField(fields.value(QStringLiteral("headerSha256")));
    if (!header) return std::nullopt;
    record.headerChecksum = *header;
  } else {
    const auto reported = wholeNumber(fields.value(QStringLiteral("reportedSize")), UINT32_MAX);
    if (!reported) return std::nullopt;
    record.reportedSize = static_cast<uint32_t>(*reported);
  }
  record.portion = fields.value(QStringLiteral("portion")).toString();
  return record;
}

ResumableRead::ResumableRead(ctlaccess::ProgramState& state, ResumableKind kind, QString target,
                             platform::Replacing replacing, QString portion, std::function<void(const QString&)> tell)
    : state_(state),
      kind_(kind),
      target_(std::move(target)),
      replacing_(replacing),
      portion_(std::move(portion)),
      tell_(std::move(tell)) {}

// The sum starts from a 64-bit zero; with a plain 0 the areas would be added up as int.
uint64_t ResumableRead::total() const { return std::accumulate(sizes_.begin(), sizes_.end(), uint64_t{0}); }

QString ResumableRead::mismatch(const PartialRecord& record) const {
  if (record.target != QFileInfo(target_).fileName()) return Text::tr("it was read for %1").arg(record.target);
  if (record.kind != kind_) return Text::tr("it holds a %1 read").arg(kindName(record.kind));
  if (record.net != state_.link.NetNumber) {
    return Text::tr("it came from network number %1, not %2").arg(record.net).arg(state_.link.NetNumber);
  }
  if (record.sizes != sizes_) {
    return Text::tr("the areas were %1 bytes, now %2").arg(sizesText(record.sizes), sizesText(sizes_));
  }
  // The same fallback as in writeRecord: when no reported size was noted, the first area's size
  // stands for it on both sides.
  const uint32_t reported = reportedSize_.value_or(sizes_.front());
  if (kind_ == ResumableKind::Flash && record.reportedSize != reported) {
    return Text::tr("the controller reported %1 bytes, now %2").arg(record.reportedSize).arg(reported);
  }
  // An equal count passes: a read that got all its bytes but was not put in place can still be
  // taken up.
  if (record.bytes > total()) return Text::tr("its record says %1 bytes of %2").arg(record.bytes).arg(total());
  return {};
}

// The bounds are offsets within the phase's own area, not within the partial file. The bytes are
// handed over as a view, so a taker that needs them later has to copy them, as sampleMismatch does
// by appending.
Outcome<Done> ResumableRead::readFromController(const ctlaccess::TransferPhase& phase, uint32_t from, uint32_t to,
                                                const std::function<void(QByteArrayView)>& take) {
  ctlaccess::PortionHooks hooks;
  hooks.takePortion = [&take](std::span<const uint8_t> data) {
    take(QByteArrayView(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
  };
  ctlaccess::FixedPortionSize panelSize(state_.linkSettings.PortionSize);
  const auto read = ctlaccess::ReadAreaPortions(state_.transport(), phase.area, to,
                                                ctlaccess::TransferPortionSizer(state_, panelSize), phase.operation,
                                                hooks, from);
  if (!read) return read.failure();
  return Done{};
}

// Only for a journal, whose first phase is the header.
Outcome<QByteArray> ResumableRead::controllerHeaderChecksum(uint32_t count) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const auto read = readFromController(phases_.front(), 0, count, [&hash](QByteArrayView data) { hash.addData(data); });
  if (!read) return read.failure();
  return hash.result();
}

// Needs at least one byte held. A failed controller read comes back as a failure, while differing
// bytes come back as text, so the caller can tell a broken link from a partial file that does not
// belong.
Outcome<QString> ResumableRead::sampleMismatch(uint64_t held) {
  const uint64_t length = std::min(kSampleBytes, held);
  std::vector<uint64_t> starts{held - length};
  // Capped so that no sample runs past the bytes held. With 100 held, the start points all become
  // 0 and one sample covers everything.
  for (uint64_t k = 1; k <= kSpreadSamples; ++k) starts.push_back(std::min(held * k / (kSpreadSamples + 1), held - length));
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  // The journal's header was compared whole already.
  const std::size_t firstPhase = kind_ == ResumableKind::Journal ? 1 : 0;
  for (const uint64_t start : starts) {
    uint64_t phaseStart = 0;
    // A sample may cross from one area into the next, so it is cut at the area borders. With areas
    // of 512 and 4096 bytes and 700 held, the last sample is 444 to 700; for a journal the header
    // part is skipped and data offsets 0 to 188 are read.
    for (std::size_t index = 0; index < phases_.size(); ++index) {
      const uint64_t phaseEnd = phaseStart + phases_[index].byteCount;
      const uint64_t from = std::max(start, phaseStart);
      const uint64_t to = std::min(start + length, phaseEnd);
      if (index >= firstPhase && from < to) {
        QByteArray controller;
        const auto read = readFromController(phases_[index], static_cast<uint32_t>(from - phaseStart),
                                             static_cast<uint32_t>(to - phaseStart),
                                             [&controller](QByteArrayView data) { controller.append(data); });
        if (!read) return read.failure();
        const auto kept = file_.readAt(from, to - from);
        // A partial file that cannot be read back counts as differing, which leads to a fresh
        // start.
        if (!kept || *kept != controller) {
          return Text::tr("the controller's bytes %1 to %2 are not those kept").arg(from).arg(to - 1);
        }
      }
      phaseStart = phaseEnd;
    }
  }
  return QString();
}

void ResumableRead::resetChecksums() {
  checksum_.reset();
  headerChecksum_.reset();
  written_ = 0;
}

// Leaves the checksums and written count as if these bytes had just been written, so write can
// carry on from them.
bool ResumableRead::takeHeldBytes(uint64_t count) {
  resetChecksums();
  while (written_ < count) {
    const auto read = file_.readAt(written_, std::min<uint64_t>(64 * 1024, count - written_));
    // An empty result must end the loop, since the count would no longer advance.
    if (!read || read->isEmpty()) return false;
    const QByteArray& chunk = *read;
    const auto span = std::span(reinterpret_cast<const uint8_t*>(chunk.constData()), static_cast<std::size_t>(chunk.size()));
    checksum_.addData(chunk);
    const uint64_t header = kind_ == ResumableKind::Journal ? sizes_.front() : 0;
    if (written_ < header) {
      // Only the chunk's part inside the header is hashed. With a header of 100000 bytes, the
      // first chunk gives 65536 and the second 34464.
      headerChecksum_.addData(chunk.left(static_cast<qsizetype>(std::min<uint64_t>(header - written_, span.size()))));
    }
    written_ += span.size();
  }
  return true;
}

// A link failure during the checks is returned as a failure, not as a fresh start. held_ is set
// only after the last check passes.
Outcome<uint64_t> ResumableRead::resumeFrom(const std::vector<ctlaccess::TransferPhase>& phases) {
  phases_ = phases;
  sizes_.clear();
  for (const ctlaccess::TransferPhase& phase : phases) sizes_.push_back(phase.byteCount);
  const QString partial = PartialPath(target_);
  const QString recordPath = PartialRecordPath(target_);
  if (!platform::directoryEntryExists(partial) && !platform::directoryEntryExists(recordPath)) return uint64_t{0};
  // Closing the file here also keeps end from touching the old files if begin is never reached.
  auto startOver = [this, &partial](const QString& why) -> Outcome<uint64_t> {
    tell_(Text::tr("ctltool: %1 is not joined to this read (%2): reading from the start").arg(partial, why));
    file_.close();
    resetChecksums();
    return uint64_t{0};
  };
  const std::optional<PartialRecord> record = readRecord(recordPath);
  if (!record) return startOver(Text::tr("no readable record %1 beside it").arg(recordPath));
  const QString why = mismatch(*record);
  if (!why.isEmpty()) return startOver(why);
  if (record->bytes == 0) return uint64_t{0};
  // The length is known before a byte is hashed: a file longer than the
  // whole read is no partial of it, however its record reads.
  const auto length = file_.openHeld(partial);
  if (!length) return startOver(Text::tr("it is not a file of this user's own that only they may write"));
  // The file may be longer than its record says, as the record lags behind. With 3000 recorded and
  // 3400 in the file, the read goes on from 3000.
  if (*length < record->bytes || *length > total()) {
    return startOver(Text::tr("it holds %1 bytes, its record says %2 of %3").arg(*length).arg(record->bytes).arg(total()));
  }
  if (!takeHeldBytes(record->bytes) || checksum_.result() != record->checksum) {
    return startOver(Text::tr("its bytes are not those its record describes"));
  }
  if (kind_ == ResumableKind::Journal) {
    // The recorded checksum covers only the header bytes held then, so the same stretch is read:
    // 300 bytes held of a 512-byte header compare 300.
    const auto headerHeld = static_cast<uint32_t>(std::min<uint64_t>(record->bytes, sizes_.front()));
    const auto header = controllerHeaderChecksum(headerHeld);
    if (!header) return header.failure();
    if (*header != record->headerChecksum) return startOver(Text::tr("the controller's journal header changed"));
  }
  const auto sampled = sampleMismatch(record->bytes);
  if (!sampled) return sampled.failure();
  if (!sampled->isEmpty()) return startOver(*sampled);
  tell_(Text::tr("ctltool: going on from byte %1 of %2 kept in %3").arg(record->bytes).arg(total()).arg(partial));
  held_ = record->bytes;
  return held_;
}

Outcome<Done> ResumableRead::writeRecord() {
  PartialRecord record;
  record.target = QFileInfo(target_).fileName();
  record.kind = kind_;
  record.net = state_.link.NetNumber;
  record.sizes = sizes_;
  record.reportedSize = reportedSize_.value_or(sizes_.empty() ? 0 : sizes_.front());
  record.portion = portion_;
  record.bytes = written_;
  // The results are taken midway; later writes go on adding to the same hashes.
  record.checksum = checksum_.result();
  record.headerChecksum = headerChecksum_.result();
  sinceRecord_.start();
  const auto written = platform::WriteWholeFile(PartialRecordPath(target_), QJsonDocument(record.toJson()).toJson(),
                                                platform::Replacing::Allowed);
  if (!written) return ctlaccess::LocalFailure(written.failure());
  return Done{};
}

Outcome<Done> ResumableRead::begin() {
  const auto opened = held_ > 0 ? file_.keepFirst(held_) : file_.create(PartialPath(target_));
  if (!opened) return ctlaccess::LocalFailure(opened.failure());
  // Written before the first portion, so the partial file is described from the outset.
  return writeRecord();
}

Outcome<Done> ResumableRead::write(std::span<const uint8_t> bytes) {
  const QByteArrayView view(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  // Appending comes first: if it fails, the count and checksums still describe the earlier bytes,
  // and the record never runs ahead of the file.
  if (const auto appended = file_.append(view); !appended) return ctlaccess::LocalFailure(appended.failure());
  checksum_.addData(view);
  const uint64_t header = kind_ == ResumableKind::Journal ? sizes_.front() : 0;
  if (written_ < header) headerChecksum_.addData(view.first(static_cast<qsizetype>(std::min<uint64_t>(header - written_, bytes.size()))));
  written_ += bytes.size();
  if (sinceRecord_.elapsed() >= kRecordEveryMs) return writeRecord();
  return Done{};
}

Outcome<QString> ResumableRead::keep() {
  if (const auto placed = file_.placeAs(target_, replacing_); !placed) return ctlaccess::LocalFailure(placed.failure());
  // Tells end that nothing is left to put away.
  placed_ = true;
  QFile::remove(PartialRecordPath(target_));
  return QFileInfo(target_).absoluteFilePath();
}

void ResumableRead::end() {
  if (placed_ || !file_.isOpen()) return;
  file_.close();
  // With no bytes there is nothing to resume, so both files go.
  if (written_ == 0) {
    QFile::remove(PartialPath(target_));
    QFile::remove(PartialRecordPath(target_));
    return;
  }
  const QString partial = PartialPath(target_);
  if (const auto recorded = writeRecord(); !recorded) {
    tell_(Text::tr("ctltool: %1 cannot be described (%2): it will not be resumed")
              .arg(partial, FileProblemText(recorded.failure().file)));
    return;
  }
  // Set only once the record is written, so keptBytes stays 0 when the bytes cannot be resumed.
  kept_ = written_;
  tell_(Text::tr("ctltool: %1 of %2 bytes kept in %3; --resume goes on from there").arg(written_).arg(total()).arg(partial));
}

}  // namespace ctltool
