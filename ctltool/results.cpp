/*
 * Turns the finished result of a command, one variant value, into an exit code, lines of text, or
 * JSON. The text and the JSON each come from one std::visit over the variant, with a lambda for
 * each kind of result; larger kinds hand over to helpers in the unnamed namespace. The helpers
 * keep both forms in step: the text rounds and adds units, while the JSON keeps plain numbers and
 * writes null for moments and readings it cannot express. JsonLines sits on top of JsonFields but
 * treats a round and a served line on its own. No state is kept between calls, so the functions
 * may be called in any order.
 */
#include "ctltool/results.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <bit>
#include <cmath>
#include <type_traits>

#include "ctlaccess/services/controller_info.h"
#include "ctltool/command_table.h"
#include "ctltool/exit_codes.h"
#include "ctltool/tool_text.h"
#include "link/variable_read.h"

namespace ctltool {
namespace {

// Joins the lambdas given to it into one callable by inheriting their call operators, so that
// std::visit picks one by the type held. The visits below have no catch-all handler: a new kind of
// result stops the build until both TextLines and JsonFields say what to do with it.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Clang before 17 deduces no aggregate's arguments by itself.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// A controller's time stamp in ISO 8601; null for one that does not exist.
QJsonValue isoMoment(int year, int month, int day, int hour, int minute, int second, int millisecond = 0) {
  // Parts that form no date or time, such as a stamp of all zeros or month 13, make these invalid
  // and end as null, so callers need not check a stamp first.
  const QDate date(year, month, day);
  const QTime time(hour, minute, second, millisecond);
  if (!date.isValid() || !time.isValid()) return QJsonValue::Null;
  // ISO 8601 has no year past 9999 (the search key for the last record).
  const QString text = QDateTime(date, time).toString(millisecond == 0 ? Qt::ISODate : Qt::ISODateWithMs);
  // Qt gives an empty text for a moment it cannot write in this format; that becomes null too, so
  // a reader of the JSON meets either a full moment or null. Millisecond 5 ends the text in
  // ".005", while millisecond 0 leaves the fraction out altogether.
  return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// No millisecond is passed on, so these moments are written to the second.
QJsonValue isoMoment(const HeaderDateTime& stamp) {
  const HeaderDateTime t = stamp;  // packed: read by value
  return isoMoment(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
}

QJsonValue isoMoment(const ctlaccess::ControllerDateTime& value) {
  return isoMoment(value.year, value.month, value.day, value.hour, value.minute, value.second);
}

// Keeps the millisecond, unlike the two overloads above: it is part of the moment searched for.
QJsonValue isoMoment(const ctlaccess::RecordSearchKey& key) {
  return isoMoment(key.year, key.month, key.day, key.hour, key.minute, key.second, key.millisecond);
}

// A reading as a JSON number; NaN and infinities, which JSON lacks, as null.
QJsonValue reading(double value) { return std::isfinite(value) ? QJsonValue(value) : QJsonValue::Null; }

// "offset +2.503 s ± 0.004 s": the controller ahead of this computer by so much.
QString offsetText(const ctlaccess::ClockOffset& offset) {
  // The third member stays empty, so the text tells of nothing but the offset and its uncertainty.
  return ClockFindingsText(ClockFindings{offset.offset, offset.uncertainty, {}});
}

// The start of the JSON for both reading and setting the clock; after a set it holds the offset
// that was corrected. The numbers stay in seconds and unrounded, unlike offsetText.
QJsonObject offsetFields(const ctlaccess::ClockOffset& offset) {
  return {{QStringLiteral("offset"), offset.offset},
          {QStringLiteral("uncertainty"), offset.uncertainty},
          {QStringLiteral("measuredAt"), offset.atUtc.toString(Qt::ISODateWithMs)}};
}

// Divides as double to keep the fraction: 2503 gives "2.5". The unit is left to the caller's text.
QString milliseconds(std::int64_t microseconds) {
  return QString::number(static_cast<double>(microseconds) / 1000.0, 'f', 1);
}

// One line of totals, then one line for each kind of failure, retry cause and dropped frame, then
// the slow answers and silences. An empty list adds no line, so a trace without trouble gives the
// totals and perhaps a few slow answers.
QStringList traceLines(const TraceSummarised& traced) {
  const linklib::TraceSummary& summary = traced.summary;
  QStringList lines{Text::tr("%1: %2 exchanges, %3 answered, %4 retries, %5 noise bytes")
                        .arg(traced.file)
                        .arg(summary.exchanges)
                        .arg(summary.answers)
                        .arg(summary.retries)
                        .arg(summary.noiseBytes)};
  for (const auto& [result, count] : summary.failures) lines << Text::tr("%1 failed with %2").arg(count).arg(result);
  for (const auto& [result, count] : summary.retryCauses) {
    lines << Text::tr("%1 retries after %2").arg(count).arg(result);
  }
  // The count goes in before the reason: a "%2" within the reason would otherwise be taken for the
  // count's place.
  for (const auto& [reason, count] : summary.droppedFrames) {
    lines << Text::tr("%1 frames not taken: %2").arg(count).arg(QString::fromStdString(reason));
  }
  for (const linklib::TraceExchange& slow : summary.slowest) {
    // Sent at 1200000 and ended at 1450000 microseconds reads "250.0 ms at 1200.0 ms". The three
    // texts go in with one arg call, which does not look for placeholders inside the request.
    lines << Text::tr("slow answer: %1 ms at %2 ms, %3")
                 .arg(milliseconds(slow.endedAt - slow.sentAt), milliseconds(slow.sentAt),
                      QString::fromStdString(slow.request));
  }
  for (const linklib::TraceGap& gap : summary.gaps) {
    lines << Text::tr("silence: %1 ms at %2 ms").arg(milliseconds(gap.length), milliseconds(gap.at));
  }
  // The count goes to tr itself, as an int, because the translation picks singular or plural by
  // %n.
  if (summary.badLines > 0) lines << Text::tr("%n line(s) that are no trace line left out", nullptr, static_cast<int>(summary.badLines));
  return lines;
}

// The same summary as traceLines, but complete: empty lists and zero counts are written too, and
// times stay whole microseconds.
QJsonObject traceFields(const TraceSummarised& traced) {
  const linklib::TraceSummary& summary = traced.summary;
  // Serves maps keyed by number and by string alike, as JSON keys must be strings. The casts to
  // qint64 are needed because QJsonValue has no constructor for unsigned types. QJsonObject sorts
  // its keys as text, so "10" comes before "2".
  const auto counts = [](const auto& byKey) {
    QJsonObject object;
    for (const auto& [key, count] : byKey) {
      // Must be if constexpr: neither conversion compiles for the other kind of key, and only the
      // matching branch is instantiated. The decay drops the const that the loop's binding adds,
      // without which the comparison would fail for strings.
      if constexpr (std::is_same_v<std::decay_t<decltype(key)>, std::string>) {
        object.insert(QString::fromStdString(key), static_cast<qint64>(count));
      } else {
        object.insert(QString::number(key), static_cast<qint64>(count));
      }
    }
    return object;
  };
  QJsonArray slowest;
  for (const linklib::TraceExchange& slow : summary.slowest) {
    slowest.append(QJsonObject{{QStringLiteral("at"), static_cast<qint64>(slow.sentAt)},
                               {QStringLiteral("microseconds"), static_cast<qint64>(slow.endedAt - slow.sentAt)},
                               {QStringLiteral("request"), QString::fromStdString(slow.request)}});
  }
  QJsonArray gaps;
  for (const linklib::TraceGap& gap : summary.gaps) {
    gaps.append(QJsonObject{{QStringLiteral("at"), static_cast<qint64>(gap.at)},
                            {QStringLiteral("microseconds"), static_cast<qint64>(gap.length)}});
  }
  return {{QStringLiteral("file"), traced.file},
          {QStringLiteral("exchanges"), static_cast<qint64>(summary.exchanges)},
          {QStringLiteral("answers"), static_cast<qint64>(summary.answers)},
          {QStringLiteral("retries"), static_cast<qint64>(summary.retries)},
          {QStringLiteral("failures"), counts(summary.failures)},
          {QStringLiteral("retryCauses"), counts(summary.retryCauses)},
          {QStringLiteral("droppedFrames"), counts(summary.droppedFrames)},
          {QStringLiteral("noiseBytes"), static_cast<qint64>(summary.noiseBytes)},
          {QStringLiteral("slowest"), slowest},
          {QStringLiteral("gaps"), gaps},
          {QStringLiteral("badLines"), static_cast<qint64>(summary.badLines)}};
}

// Shows the two largest units and drops the rest without rounding: 3725 s gives "1 h 2 min" (62
// whole minutes, modulo 60) and 125.9 s gives "2 min 5 s". Below a minute one decimal is kept.
QString duration(double seconds) {
  if (seconds >= 3600) return QStringLiteral("%1 h %2 min").arg(static_cast<int>(seconds / 3600)).arg(static_cast<int>(seconds / 60) % 60);
  if (seconds >= 60) return QStringLiteral("%1 min %2 s").arg(static_cast<int>(seconds / 60)).arg(static_cast<int>(seconds) % 60);
  return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
}

// The damaged share of the answers at `size`.
double damagedShare(const ctlaccess::LinkCheckSize& size) {
  // Answered and damaged are counted apart, so their sum is all that came back; silent attempts
  // are left out. 36 answered and 4 damaged give 0.1. With nothing back the share is 0, which also
  // avoids dividing by zero.
  const int answers = size.answered + size.damaged;
  return answers == 0 ? 0 : static_cast<double>(size.damaged) / answers;
}

// Measurements first, then up to three pieces of advice, each judged on its own. What was not
// measured or is not known gets no line, except the byte rate, which says so. Times come in
// seconds and are multiplied by 1000 for display.
QStringList linkCheckLines(const LinkChecked& checked) {
  const ctlaccess::LinkCheck& check = checked.check;
  QStringList lines{Text::tr("link: %1, opened in %2 ms").arg(checked.link).arg(checked.openSeconds * 1000, 0, 'f', 1)};
  if (const auto& adapter = checked.adapter) {
    // All six texts go in with one arg call, so a "%1" in a name the adapter reports stays as it
    // is instead of swallowing the next value.
    lines << Text::tr("adapter: driver %1, USB %2:%3 \"%4\" \"%5\", serial number \"%6\"")
                 .arg(adapter->driver, adapter->vendorId, adapter->productId, adapter->manufacturer, adapter->product,
                      adapter->serialNumber);
    if (!adapter->byIdPath.isEmpty()) lines << Text::tr("stable name: %1").arg(adapter->byIdPath);
    if (adapter->latencyTimerMs) lines << Text::tr("latency timer: %1 ms").arg(*adapter->latencyTimerMs);
  }
  // Three states: the outer test asks whether the setting is known at all, the dereference whether
  // it is on. An unknown setting gives no line, which differs from "off".
  if (checked.lowLatency) {
    lines << (*checked.lowLatency ? Text::tr("low latency: asked of the driver while open")
                                  : Text::tr("low latency: off"));
  }
  lines << Text::tr("round trip: min %1 ms, median %2 ms, 95th percentile %3 ms")
               .arg(check.roundTripMin * 1000, 0, 'f', 1)
               .arg(check.roundTripMedian * 1000, 0, 'f', 1)
               .arg(check.roundTrip95 * 1000, 0, 'f', 1);
  if (check.turnaround) lines << Text::tr("turnaround: %1 ms").arg(*check.turnaround * 1000, 0, 'f', 1);
  // A rate of zero or less stands for no measurement. The nominal rate may be missing too, and
  // then the measured one is shown without a comparison.
  if (check.byteRate <= 0) {
    lines << Text::tr("byte rate: not measured");
  } else {
    lines << (check.nominalByteRate > 0
                  ? Text::tr("byte rate: %1 a second, of %2 at the baud rate").arg(check.byteRate, 0, 'f', 0).arg(check.nominalByteRate)
                  : Text::tr("byte rate: %1 a second").arg(check.byteRate, 0, 'f', 0));
  }
  for (const auto& [size, counted] : check.sizes) {
    lines << Text::tr("%1 bytes: %2 attempts, %3 damaged, %4 without an answer")
                 .arg(size).arg(counted.attempts).arg(counted.damaged).arg(counted.silent);
  }
  // Without a best size the two durations have nothing to rest on, so the whole line is left out.
  if (check.bestSize > 0) {
    lines << Text::tr("best portion size %1: a journal of %2 bytes in about %3, a software image in about %4")
                 .arg(check.bestSize)
                 .arg(check.journalBytes)
                 .arg(duration(check.journalSeconds), duration(check.flashSeconds));
  }
  // The order of the tests matters: the adapter and then its timer must be there before the value
  // is read. A timer of 16 brings the advice; one already at 1, or one not known, does not.
  if (checked.adapter && checked.adapter->latencyTimerMs && *checked.adapter->latencyTimerMs > 1) {
    lines << Text::tr("advice: the adapter holds each answer up to %1 ms; set its latency timer to 1 ms: echo 1 | "
                      "sudo tee /sys/bus/usb-serial/devices/%2/latency_timer")
                 .arg(*checked.adapter->latencyTimerMs)
                 .arg(checked.adapter->ttyName);
  }
  // Both rates must be known: without the second test an unmeasured rate of 0 would count as a
  // slow line. With 11520 bytes a second nominal the limit is 9216, so 9000 brings the advice and
  // 9500 does not.
  if (check.nominalByteRate > 0 && check.byteRate > 0 && check.byteRate < 0.8 * check.nominalByteRate) {
    lines << Text::tr("advice: the line moves %1 bytes a second, well below the %2 of its baud rate: the rate is not "
                      "held (a device server or adapter between, or another rate on the way)")
                 .arg(check.byteRate, 0, 'f', 0)
                 .arg(check.nominalByteRate);
  }
  // Only the last entry of the sizes is judged, and the check for empty has to come first because
  // rbegin of an empty map must not be read. The share must be above 5 %: 18 answered and 2
  // damaged make 10 % and bring the advice, 19 and 1 make exactly 5 % and do not.
  if (!check.sizes.empty() && damagedShare(check.sizes.rbegin()->second) > 0.05) {
    lines << Text::tr("advice: %1% of the %2-byte answers came damaged: a read will be slow; the line's noise "
                      "makes %3 the best size")
                 .arg(damagedShare(check.sizes.rbegin()->second) * 100, 0, 'f', 0)
                 .arg(check.sizes.rbegin()->first)
                 .arg(check.bestSize);
  }
  return lines;
}

// The figures behind linkCheckLines, in seconds and unrounded. The advice is not among them, so a
// program reading this applies its own limits. An unmeasured turnaround is null, but the byte rate
// is passed on as the number it is, so zero or less has to be read as not measured.
QJsonObject linkCheckFields(const LinkChecked& checked) {
  const ctlaccess::LinkCheck& check = checked.check;
  QJsonObject fields{{QStringLiteral("link"), checked.link},
                     {QStringLiteral("openSeconds"), checked.openSeconds},
                     {QStringLiteral("roundTripMin"), check.roundTripMin},
                     {QStringLiteral("roundTripMedian"), check.roundTripMedian},
                     {QStringLiteral("roundTrip95"), check.roundTrip95},
                     {QStringLiteral("turnaround"), check.turnaround ? QJsonValue(*check.turnaround) : QJsonValue::Null},
                     {QStringLiteral("byteRate"), check.byteRate},
                     {QStringLiteral("nominalByteRate"), static_cast<qint64>(check.nominalByteRate)},
                     {QStringLiteral("byteDamageRate"), check.byteDamageRate},
                     {QStringLiteral("bestPortionSize"), check.bestSize},
                     {QStringLiteral("journalBytes"), static_cast<qint64>(check.journalBytes)},
                     {QStringLiteral("journalSeconds"), check.journalSeconds},
                     {QStringLiteral("flashSeconds"), check.flashSeconds}};
  // An array rather than an object keyed by size, so the sizes stay numbers and keep the map's
  // order.
  QJsonArray sizes;
  for (const auto& [size, counted] : check.sizes) {
    sizes.append(QJsonObject{{QStringLiteral("size"), size},
                             {QStringLiteral("attempts"), counted.attempts},
                             {QStringLiteral("answered"), counted.answered},
                             {QStringLiteral("damaged"), counted.damaged},
                             {QStringLiteral("silent"), counted.silent}});
  }
  fields.insert(QStringLiteral("sizes"), sizes);
  // Without an adapter the key is absent altogether, while an unknown latency timer or low latency
  // setting is present as null.
  if (const auto& adapter = checked.adapter) {
    fields.insert(QStringLiteral("adapter"),
                  QJsonObject{{QStringLiteral("tty"), adapter->ttyName},
                              {QStringLiteral("driver"), adapter->driver},
                              {QStringLiteral("usb"), adapter->usb},
                              {QStringLiteral("vendorId"), adapter->vendorId},
                              {QStringLiteral("productId"), adapter->productId},
                              {QStringLiteral("manufacturer"), adapter->manufacturer},
                              {QStringLiteral("product"), adapter->product},
                              {QStringLiteral("serialNumber"), adapter->serialNumber},
                              {QStringLiteral("byId"), adapter->byIdPath},
                              {QStringLiteral("latencyTimerMs"), adapter->latencyTimerMs ? QJsonValue(*adapter->latencyTimerMs)
                                                                                          : QJsonValue::Null}});
  }
  fields.insert(QStringLiteral("lowLatency"), checked.lowLatency ? QJsonValue(*checked.lowLatency) : QJsonValue::Null);
  return fields;
}

// The part shared by a controller's information and a checked journal; each caller adds its own
// field. Stamps that are no real moment come out as null. The braces in int{...} refuse a
// narrowing conversion, so a header field widened beyond int would stop the build instead of being
// cut.
QJsonObject summaryFields(const JournalHeaderInfo& summary) {
  return {{QStringLiteral("controllerName"), ctlaccess::HeaderControllerName(summary)},
          {QStringLiteral("versionText"), ctlaccess::HeaderVersionText(summary)},
          {QStringLiteral("firstPowerOn"), isoMoment(summary.FirstPowerOn)},
          {QStringLiteral("lastPowerOn"), isoMoment(summary.LastPowerOn)},
          {QStringLiteral("settingsSaved"), isoMoment(summary.SettingsSaved)},
          {QStringLiteral("parametersRequested"), isoMoment(summary.ParametersRequested)},
          {QStringLiteral("recordCount"), int{summary.RecordCount}},
          {QStringLiteral("recordSize"), int{summary.RecordSize}},
          {QStringLiteral("variableCount"), int{summary.MaxVariablesPerRecord}}};
}

// Used for both text and JSON, so the two word a search result alike.
QString searchText(const RecordFound& found) {
  return ctlaccess::SearchResultText(ctlaccess::FormatSearchKey(found.key), found.answer);
}

// Rows count from 1, as linktest's grid shows them.
linklib::VariableRowTexts variableRow(const VariablesRead& read, std::size_t index) {
  // Two numbers run side by side: with first at 100, index 0 is row 1 and variable 100. The index
  // must be below the size of read.values, as it is not checked here.
  return linklib::FormatVariableRow(static_cast<uint32_t>(index + 1), read.first + static_cast<uint32_t>(index),
                                    read.values[index]);
}

}  // namespace

// Three kinds of result bring their own exit code. The others count as done whatever they hold: a
// search that found no record, with record 0, still gives ExitDone.
int ExitCodeOf(const CommandValue& value) {
  if (const auto* exported = std::get_if<RecordsExported>(&value)) return exported->exitCode;
  if (const auto* round = std::get_if<RoundFinished>(&value)) return round->exitCode;
  if (const auto* line = std::get_if<LineServed>(&value)) return line->exitCode;
  return ExitDone;
}

// What a person or a shell script reads; columns are separated by tabs. Exported records and a
// served line give an empty list, so a caller must not rely on a first line being there.
QStringList TextLines(const CommandValue& value) {
  return std::visit(
      Overloaded{
          [](const FileRead& read) { return QStringList{QStringLiteral("%1\t%2").arg(read.file).arg(read.bytes)}; },
          [](const ClockRead& read) {
            return QStringList{ctlaccess::FormatControllerClock(read.value), offsetText(read.offset)};
          },
          [](const ClockSet& set) {
            return QStringList{ctlaccess::FormatControllerClock(set.value),
                               Text::tr("corrected %1").arg(offsetText(set.corrected))};
          },
          [](const RecordFound& found) {
            return QStringList{QStringLiteral("%1\t%2").arg(found.answer.record).arg(searchText(found))};
          },
          [](const ControllerInfo& info) {
            return QStringList{info.handlerVersion, ctlaccess::HeaderVersionText(info.summary)} +
                   ctlaccess::HeaderSummaryLines(info.summary);
          },
          [](const PowerRead& power) { return QStringList{ctlaccess::FormatPowerReadings(power.readings)}; },
          [](const VariablesRead& read) {
            QStringList lines;
            for (std::size_t index = 0; index < read.values.size(); ++index) {
              const linklib::VariableRowTexts texts = variableRow(read, index);
              // One line for each variable, with the columns in the order FormatVariableRow gives
              // them.
              lines << QStringList(texts.begin(), texts.end()).join(u'\t');
            }
            return lines;
          },
          [](const JournalChecked& checked) {
            return QStringList{ctlaccess::HeaderVersionText(checked.summary)} +
                   ctlaccess::HeaderSummaryLines(checked.summary);
          },
          [](const PortsListed& listed) {
            QStringList lines;
            for (const PortEntry& entry : listed.ports) {
              // The optional is tested before its value: no value at all means "server", a port
              // whose existence is not stated, rather than a missing one. The JSON writes null for
              // the same case.
              const QString state = !entry.exists ? QStringLiteral("server")
                                    : *entry.exists ? QStringLiteral("present")
                                                    : QStringLiteral("missing");
              lines << QStringLiteral("%1\t%2\t%3").arg(entry.port, entry.link, state);
            }
            return lines;
          },
          [](const RecordsExported&) { return QStringList{}; },
          [](const TraceSummarised& traced) { return traceLines(traced); },
          [](const LinkChecked& checked) { return linkCheckLines(checked); },
          [](const PlainText& text) { return QStringList{text.text}; },
          [](const RoundFinished& round) { return SummaryTable(round.results, round.width); },
          [](const LineServed&) { return QStringList{}; },
      },
      value);
}

// Builds one object with the fields of the result and adds the command's name at the end. Rounds
// and served lines have handlers here although JsonLines does not call this for them, since the
// visit has to cover each kind.
QJsonObject JsonFields(const CommandValue& value, Command command) {
  QJsonObject fields = std::visit(
      Overloaded{
          [](const FileRead& read) {
            return QJsonObject{{QStringLiteral("file"), read.file},
                               {QStringLiteral("bytes"), static_cast<qint64>(read.bytes)},
                               {QStringLiteral("resumedFrom"), static_cast<qint64>(read.resumedFrom)}};
          },
          [](const ClockRead& read) {
            QJsonObject object = offsetFields(read.offset);
            object.insert(QStringLiteral("text"), ctlaccess::FormatControllerClock(read.value));
            object.insert(QStringLiteral("time"), isoMoment(read.value));
            object.insert(QStringLiteral("weekday"), read.value.weekday);
            return object;
          },
          [](const ClockSet& set) {
            QJsonObject object = offsetFields(set.corrected);
            object.insert(QStringLiteral("set"), isoMoment(set.value));
            // The key is left out when there is no value, rather than written as null as
            // elsewhere, so a reader has to test for its presence.
            if (set.setUncertainty) object.insert(QStringLiteral("setUncertainty"), *set.setUncertainty);
            object.insert(QStringLiteral("weekday"), set.value.weekday);
            return object;
          },
          [](const RecordFound& found) {
            return QJsonObject{
                {QStringLiteral("text"), searchText(found)},
                {QStringLiteral("key"), isoMoment(found.key)},
                {QStringLiteral("record"), static_cast<qint64>(found.answer.record)},
                {QStringLiteral("found"), found.answer.record == 0 ? QJsonValue::Null : isoMoment(found.answer)}};
          },
          [](const ControllerInfo& info) {
            QJsonObject object = summaryFields(info.summary);
            object.insert(QStringLiteral("handlerVersion"), info.handlerVersion);
            return object;
          },
          [](const PowerRead& power) {
            // The text is the formatted line, the other three the bare numbers. A reading that is
            // NaN or infinite turns to null alone, without touching its neighbours.
            return QJsonObject{{QStringLiteral("text"), ctlaccess::FormatPowerReadings(power.readings)},
                               {QStringLiteral("voltage"), reading(power.readings.voltage)},
                               {QStringLiteral("frequency"), reading(power.readings.frequency)},
                               {QStringLiteral("temperature"), reading(power.readings.temperature)}};
          },
          [](const VariablesRead& read) {
            QJsonArray variables;
            for (std::size_t index = 0; index < read.values.size(); ++index) {
              // The same 32 bits are shown in several ways, reinterpreted and not converted:
              // 0x3F800000 is 1 as float and 1065353216 as unsigned. Where the float is NaN and
              // becomes null, the unsigned value still carries the bits.
              const uint32_t bits = read.values[index];
              const linklib::VariableRowTexts texts = variableRow(read, index);
              // Columns 3 and 4 of the formatted row are taken by position, so a change to the
              // column order in FormatVariableRow has to be followed here. Trimming removes blanks
              // that would only serve a display.
              variables.append(QJsonObject{{QStringLiteral("number"), static_cast<qint64>(read.first + index)},
                                           {QStringLiteral("float"), reading(std::bit_cast<float>(bits))},
                                           {QStringLiteral("unsigned"), static_cast<qint64>(bits)},
                                           {QStringLiteral("bits"), texts[3].trimmed()},
                                           {QStringLiteral("hex"), texts[4].trimmed()}});
            }
            return QJsonObject{{QStringLiteral("variables"), variables}};
          },
          [](const JournalChecked& checked) {
            QJsonObject object = summaryFields(checked.summary);
            object.insert(QStringLiteral("file"), checked.file);
            return object;
          },
          [](const PortsListed& listed) {
            QJsonArray ports;
            for (const PortEntry& entry : listed.ports) {
              ports.append(QJsonObject{{QStringLiteral("port"), entry.port},
                                       {QStringLiteral("link"), entry.link},
                                       {QStringLiteral("exists"), entry.exists ? QJsonValue(*entry.exists)
                                                                               : QJsonValue(QJsonValue::Null)}});
            }
            return QJsonObject{{QStringLiteral("ports"), ports}, {QStringLiteral("settingsFile"), listed.settingsFile}};
          },
          [](const RecordsExported& exported) {
            // Only the count is told; the export's exit code reaches the caller through
            // ExitCodeOf.
            return QJsonObject{{QStringLiteral("records"), static_cast<qint64>(exported.records)}};
          },
          [](const TraceSummarised& traced) { return traceFields(traced); },
          [](const LinkChecked& checked) { return linkCheckFields(checked); },
          [](const PlainText& text) { return QJsonObject{{QStringLiteral("text"), text.text}}; },
          [](const RoundFinished& round) {
            return QJsonObject{{QStringLiteral("tasks"), static_cast<qint64>(round.results.size())},
                               {QStringLiteral("exitCode"), round.exitCode}};
          },
          [](const LineServed& line) { return QJsonObject{{QStringLiteral("exitCode"), line.exitCode}}; },
      },
      value);
  // Added after the visit so that it is there for each kind of result; insert replaces an existing
  // key, so a handler must not use "command" for a field of its own.
  fields.insert(QStringLiteral("command"), CommandName(command));
  return fields;
}

// One compact JSON object to a line, which a reader can parse line by line, as the compact form
// has no line breaks.
QStringList JsonLines(const CommandValue& value, Command command) {
  auto compact = [](const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
  };
  // A round gives one line for each task, in the order of its results, and none when it had no
  // tasks. The objects come from the tasks' own toJson, so the command argument and the round's
  // totals from JsonFields are not used.
  if (const auto* round = std::get_if<RoundFinished>(&value)) {
    QStringList lines;
    for (const TaskResult& result : round->results) lines << compact(result.toJson());
    return lines;
  }
  // A served line gives no JSON of its own here; its exit code is still available from ExitCodeOf.
  if (std::holds_alternative<LineServed>(value)) return {};
  return {compact(JsonFields(value, command))};
}

}  // namespace ctltool
