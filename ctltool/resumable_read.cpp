#include "ctltool/resumable_read.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/file_copy.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"

namespace ctltool {
namespace {

// A record is a few hundred bytes; anything much larger is no record of ours.
constexpr qint64 kRecordRoom = 64 * 1024;

QString kindName(ResumableKind kind) {
  return kind == ResumableKind::Journal ? QStringLiteral("journal") : QStringLiteral("flash");
}

// A whole number in [0, high] held exactly by a JSON number.
std::optional<uint64_t> wholeNumber(const QJsonValue& value, uint64_t high) {
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  if (!(number >= 0) || number > static_cast<double>(high) || std::floor(number) != number) return std::nullopt;
  return static_cast<uint64_t>(number);
}

std::optional<QByteArray> checksumField(const QJsonValue& value) {
  const QByteArray hex = value.toString().toLatin1();
  const QByteArray bytes = QByteArray::fromHex(hex);
  if (hex.size() != 64 || bytes.toHex() != hex) return std::nullopt;
  return bytes;
}

QString sizesText(const std::vector<uint32_t>& sizes) {
  QStringList texts;
  for (uint32_t size : sizes) texts << QString::number(size);
  return texts.join(QStringLiteral(" and "));
}

// A file's length and checksum, and the checksum of its first `headCount`
// bytes.
struct FileDigest {
  uint64_t length = 0;
  QByteArray checksum;
  QByteArray headChecksum;
};

std::optional<FileDigest> digestOf(const QString& path, uint64_t headCount) {
  QFile file;
  if (platform::openRegularFile(path, file) != platform::FileOpening::Opened) return std::nullopt;
  QCryptographicHash whole(QCryptographicHash::Sha256);
  QCryptographicHash head(QCryptographicHash::Sha256);
  FileDigest digest;
  for (;;) {
    const QByteArray chunk = file.read(64 * 1024);
    if (chunk.isEmpty()) break;
    whole.addData(chunk);
    if (digest.length < headCount) {
      const uint64_t headLeft = std::min<uint64_t>(headCount - digest.length, static_cast<uint64_t>(chunk.size()));
      head.addData(chunk.left(static_cast<qsizetype>(headLeft)));
    }
    digest.length += static_cast<uint64_t>(chunk.size());
  }
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  digest.checksum = whole.result();
  digest.headChecksum = head.result();
  return digest;
}

std::optional<PartialRecord> readRecord(const QString& path) {
  QFile file;
  if (platform::openRegularFile(path, file) != platform::FileOpening::Opened) return std::nullopt;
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
  const auto net = wholeNumber(fields.value(QStringLiteral("net")), 250);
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

ResumableRead::ResumableRead(ctlaccess::ProgramState& state, ResumableKind kind, QString target, QString portion,
                             std::function<void(const QString&)> tell)
    : state_(state),
      kind_(kind),
      target_(std::move(target)),
      portion_(std::move(portion)),
      tell_(std::move(tell)) {}

ctlaccess::ResumableOutput ResumableRead::output() {
  return {PartialPath(target_),
          [this](const std::vector<ctlaccess::TransferPhase>& phases) { return resumeFrom(phases); }};
}

QString ResumableRead::mismatch(const PartialRecord& record, const std::vector<uint32_t>& sizes) const {
  if (record.target != QFileInfo(target_).fileName()) return QStringLiteral("it was read for %1").arg(record.target);
  if (record.kind != kind_) return QStringLiteral("it holds a %1 read").arg(kindName(record.kind));
  if (record.net != state_.link.NetNumber) {
    return QStringLiteral("it came from network number %1, not %2").arg(record.net).arg(state_.link.NetNumber);
  }
  if (record.sizes != sizes) {
    return QStringLiteral("the areas were %1 bytes, now %2").arg(sizesText(record.sizes), sizesText(sizes));
  }
  const uint32_t reported = reportedSize_.value_or(sizes.front());
  if (kind_ == ResumableKind::Flash && record.reportedSize != reported) {
    return QStringLiteral("the controller reported %1 bytes, now %2").arg(record.reportedSize).arg(reported);
  }
  const uint64_t total = std::accumulate(sizes.begin(), sizes.end(), uint64_t{0});
  if (record.bytes == 0 || record.bytes > total) {
    return QStringLiteral("its record says %1 bytes of %2").arg(record.bytes).arg(total);
  }
  return {};
}

ctlaccess::Outcome<QByteArray> ResumableRead::controllerHeaderChecksum(uint32_t count) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  ctlaccess::PortionHooks hooks;
  hooks.takePortion = [&hash](std::span<const uint8_t> data) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
  };
  ctlaccess::FixedPortionSize panelSize(state_.linkSettings.PortionSize);
  const auto read = ctlaccess::ReadAreaPortions(state_.transport, ctlaccess::AreaJournalHeader, count,
                                                ctlaccess::TransferPortionSizer(state_, panelSize),
                                                QStringLiteral("Чтение заголовка журнала"), hooks);
  if (!read) return read.failure();
  return hash.result();
}

ctlaccess::Outcome<uint64_t> ResumableRead::resumeFrom(const std::vector<ctlaccess::TransferPhase>& phases) {
  sizes_.clear();
  for (const ctlaccess::TransferPhase& phase : phases) sizes_.push_back(phase.byteCount);
  const QString partial = PartialPath(target_);
  const QString recordPath = PartialRecordPath(target_);
  if (!platform::directoryEntryExists(partial) && !platform::directoryEntryExists(recordPath)) return uint64_t{0};
  auto startOver = [this, &partial](const QString& why) -> ctlaccess::Outcome<uint64_t> {
    tell_(QStringLiteral("ctltool: %1 is not joined to this read (%2): reading from the start").arg(partial, why));
    return uint64_t{0};
  };
  const std::optional<PartialRecord> record = readRecord(recordPath);
  if (!record) return startOver(QStringLiteral("no readable record %1 beside it").arg(recordPath));
  const QString why = mismatch(*record, sizes_);
  if (!why.isEmpty()) return startOver(why);
  const std::optional<FileDigest> held = digestOf(partial, 0);
  if (!held) return startOver(QStringLiteral("it cannot be read"));
  if (held->length != record->bytes || held->checksum != record->checksum) {
    return startOver(QStringLiteral("its bytes are not those its record describes"));
  }
  if (kind_ == ResumableKind::Journal) {
    const auto headerHeld = static_cast<uint32_t>(std::min<uint64_t>(record->bytes, sizes_.front()));
    const auto header = controllerHeaderChecksum(headerHeld);
    if (!header) return header.failure();
    if (*header != record->headerChecksum) return startOver(QStringLiteral("the controller's journal header changed"));
  }
  const uint64_t total = std::accumulate(sizes_.begin(), sizes_.end(), uint64_t{0});
  tell_(QStringLiteral("ctltool: going on from byte %1 of %2 kept in %3").arg(record->bytes).arg(total).arg(partial));
  return record->bytes;
}

void ResumableRead::describeKept(uint64_t kept) {
  const QString partial = PartialPath(target_);
  const uint64_t headerCount = kind_ == ResumableKind::Journal && !sizes_.empty() ? sizes_.front() : 0;
  const std::optional<FileDigest> digest = digestOf(partial, headerCount);
  PartialRecord record;
  record.target = QFileInfo(target_).fileName();
  record.kind = kind_;
  record.net = state_.link.NetNumber;
  record.sizes = sizes_;
  record.reportedSize = reportedSize_.value_or(sizes_.empty() ? 0 : sizes_.front());
  record.portion = portion_;
  QString problem;
  if (!digest || digest->length != kept) {
    problem = QStringLiteral("it cannot be read back");
  } else {
    record.bytes = digest->length;
    record.checksum = digest->checksum;
    record.headerChecksum = digest->headChecksum;
    platform::OutputFile file(PartialRecordPath(target_), true);
    const QByteArray text = QJsonDocument(record.toJson()).toJson();
    if (!file.open() || !file.write(text.constData(), static_cast<std::size_t>(text.size())) || !file.commit()) {
      problem = file.errorText();
    }
  }
  if (!problem.isEmpty()) {
    tell_(QStringLiteral("ctltool: %1 cannot be described (%2): it will not be resumed").arg(partial, problem));
    return;
  }
  const uint64_t total = std::accumulate(sizes_.begin(), sizes_.end(), uint64_t{0});
  tell_(QStringLiteral("ctltool: %1 of %2 bytes kept in %3; --resume goes on from there").arg(kept).arg(total).arg(partial));
}

void ResumableRead::finish(bool whole, const ctlaccess::OutputFileSink& sink) {
  if (whole) {
    QFile::remove(PartialPath(target_));
    QFile::remove(PartialRecordPath(target_));
    return;
  }
  if (sink.keptBytes() != 0) describeKept(sink.keptBytes());
}

}  // namespace ctltool
