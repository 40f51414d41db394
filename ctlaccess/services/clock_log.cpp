/*
 * Turns clock visits into JSON lines and back, and keeps them in an append-only file.
 * AppendClockVisit writes what ClockVisitLine makes; ReadClockLog cuts the file at line breaks and
 * hands each piece to ParseClockVisitLine, which accepts it whole or not at all. The writer and
 * the parser share the key names and the time formats, so a change to one needs the same change in
 * the other, or lines already on disk become skipped ones.
 */
#include "ctlaccess/services/clock_log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QFileInfo>
#include <cmath>

#include "platform/append_file.h"
#include "platform/regular_file.h"

namespace ctlaccess {
namespace {

// A visit's line is under 200 bytes; anything much longer is no visit.
constexpr qsizetype kLongestLine = 1024;
// Some forty thousand visits: a round a day for a century.
constexpr qint64 kLongestLog = 8 * 1024 * 1024;
// No clock is a few decades off; a number past this is garbage.
constexpr double kLargestOffset = 1e9;
// In seconds, about eleven and a half days; it bounds both the reading's uncertainty and the
// set's.
constexpr double kLargestUncertainty = 1e6;

const QString kPcTime = QStringLiteral("pcTime");
const QString kControllerTime = QStringLiteral("controllerTime");
const QString kOffset = QStringLiteral("offset");
const QString kUncertainty = QStringLiteral("uncertainty");
const QString kSet = QStringLiteral("set");
const QString kSetUncertaintyKey = QStringLiteral("setUncertainty");

// Gives exactly 19 characters, without zone or fraction; the parser checks that length and the T
// at index 10.
QString controllerTimeText(const QDateTime& time) {
  return time.date().toString(Qt::ISODate) + u'T' + time.time().toString(QStringLiteral("HH:mm:ss"));
}

// Both limits are inclusive. A missing key yields an undefined value, which is no double, so it is
// refused just as a string or null is.
std::optional<double> number(const QJsonObject& object, const QString& key, double low, double high) {
  const QJsonValue value = object.value(key);
  if (!value.isDouble()) return std::nullopt;
  const double n = value.toDouble();
  if (!std::isfinite(n) || n < low || n > high) return std::nullopt;
  return n;
}

}  // namespace

QByteArray ClockVisitLine(const ClockVisit& visit) {
  QJsonObject object{{kPcTime, visit.pcTime.toUTC().toString(Qt::ISODateWithMs)},
                     {kControllerTime, controllerTimeText(visit.controllerTime)},
                     {kOffset, visit.offset},
                     {kUncertainty, visit.uncertainty},
                     {kSet, visit.set}};
  // Belongs to set visits alone: the parser refuses a line that has this key while "set" is false.
  if (visit.setUncertainty) object.insert(kSetUncertaintyKey, *visit.setUncertainty);
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<ClockVisit> ParseClockVisitLine(QByteArrayView line) {
  // Checked before parsing, so an endless line costs no JSON work: 1024 bytes pass, 1025 do not.
  if (line.size() > kLongestLine) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();

  ClockVisit visit;
  const QString pcText = object.value(kPcTime).toString();
  visit.pcTime = QDateTime::fromString(pcText, Qt::ISODateWithMs);
  // Without the Z, Qt would take the text as this computer's local time and shift the visit by the
  // zone's offset; a numeric offset such as +03:00 is refused too.
  if (!pcText.endsWith(u'Z') || !visit.pcTime.isValid()) return std::nullopt;
  visit.pcTime = visit.pcTime.toUTC();
  const QString controllerText = object.value(kControllerTime).toString();
  const QDate date = QDate::fromString(controllerText.left(10), Qt::ISODate);
  const QTime time = QTime::fromString(controllerText.mid(11), QStringLiteral("HH:mm:ss"));
  // The length is tested first, which keeps the index 10 in range; left() and mid() above simply
  // give less on a short text.
  if (controllerText.size() != 19 || controllerText[10] != u'T' || !date.isValid() || !time.isValid()) {
    return std::nullopt;
  }
  // UTC serves only as a carrier here: it has no summer time, so no hour the controller showed is
  // skipped or moved.
  visit.controllerTime = QDateTime(date, time, Qt::UTC);
  const auto offset = number(object, kOffset, -kLargestOffset, kLargestOffset);
  const auto uncertainty = number(object, kUncertainty, 0, kLargestUncertainty);
  if (!offset || !uncertainty || !object.value(kSet).isBool()) return std::nullopt;
  visit.offset = *offset;
  visit.uncertainty = *uncertainty;
  visit.set = object.value(kSet).toBool();
  // The key may be absent, but once present it must be sound: a bad value drops the whole visit
  // rather than passing as unknown.
  if (object.contains(kSetUncertaintyKey)) {
    visit.setUncertainty = number(object, kSetUncertaintyKey, 0, kLargestUncertainty);
    if (!visit.setUncertainty || !visit.set) return std::nullopt;
  }
  return visit;
}

platform::Expected<ClockLog> ReadClockLog(const QString& path) {
  ClockLog log;
  // exists() follows links, so a link to nothing counts as missing; the second test keeps it from
  // passing for an empty log and sends it on to the opening below.
  if (!QFile::exists(path) && !QFileInfo(path).isSymLink()) return log;
  QFile file;
  if (platform::openRegularFile(path, file) != platform::FileOpening::Opened) {
    return platform::fileProblem(platform::FileFault::NotRegular, path);
  }
  const qint64 size = file.size();
  const bool tail = size > kLongestLog;
  // A file of 8388708 bytes, 100 over the limit, is read from byte 100 on.
  if (tail && !file.seek(size - kLongestLog)) {
    return platform::fileProblem(platform::FileFault::CannotRead, path, file.errorString());
  }
  // The read is capped even if the file grows meanwhile. A tail without any break loses nothing
  // below, as -1 + 1 removes 0 bytes, and then counts as one skipped line for its length.
  QByteArray bytes = file.read(kLongestLog);
  // Of a tail, the first line is most likely cut: it starts after the first break.
  if (tail) bytes.remove(0, bytes.indexOf('\n') + 1);
  // The break that ends the last line leaves an empty piece after it; blank pieces are passed over
  // without being counted.
  for (const QByteArray& line : bytes.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    if (auto visit = ParseClockVisitLine(line)) {
      log.visits.push_back(std::move(*visit));
    } else {
      ++log.skippedLines;
    }
  }
  return log;
}

platform::Expected<platform::Done> AppendClockVisit(const QString& path, const ClockVisit& visit) {
  platform::AppendFile file;
  if (auto opened = file.open(path, platform::AppendFile::Creation::OrAppend); !opened) return opened;
  return file.write(ClockVisitLine(visit));
}

}  // namespace ctlaccess
