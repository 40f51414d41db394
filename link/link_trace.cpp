/*
 * Writes a link's traffic as lines of text and reads such text back into a summary. Each
 * TraceWriter method puts its event into words and hands it to line(), which adds the time, the
 * tag and the hex bytes once open() has succeeded. ParseTraceLine takes one line apart, and
 * SummariseTrace runs it over a whole file, pairing each request with the result that follows.
 * Writer and reader share the tags, the meaning mark and the reason length, so a change of format
 * has to suit both.
 */
#include "link/link_trace.h"

#include <QList>
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "wire/bytes.h"
#include "wire/frame_codec.h"
#include "wire/hex.h"
#include "wire/payloads.h"
#include "wire/protocol.h"

namespace linklib {
namespace {

using wire::FunctionCode;

// The reader cuts a line at the first of these marks; the number, tag and hex before it hold no
// semicolon.
constexpr std::string_view kMeaningMark = " ; ";
constexpr std::size_t kLongestReason = 32;

std::string hexNumber(std::uint16_t value) {
  // Eight bytes are enough: "0x", four digits for the largest 16-bit value, and the terminator
  // make seven.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

std::string_view tagText(TraceTag tag) {
  switch (tag) {
    case TraceTag::Sent: return "->";
    case TraceTag::Received: return "<-";
    case TraceTag::Dropped: return "x";
    case TraceTag::Noise: return "~";
    case TraceTag::Result: return "=";
  }
  return "?";
}

// Searches the texts of tagText, so both directions use the same spelling. A new tag must be added
// to this list too, or its lines would be read as bad ones.
std::optional<TraceTag> tagOf(std::string_view text) {
  for (const TraceTag tag : {TraceTag::Sent, TraceTag::Received, TraceTag::Dropped, TraceTag::Noise, TraceTag::Result}) {
    if (text == tagText(tag)) return tag;
  }
  return std::nullopt;
}

// The area or object named at the number's place, by function.
std::string numberField(FunctionCode function, std::uint16_t number) {
  const bool area = function == FunctionCode::AreaSize || function == FunctionCode::AreaPortion;
  return (area ? " area=" : " object=") + hexNumber(number);
}

// Reads two bytes unchecked: callers first make sure of kMinPayload. Clearing the error flag shows
// a refusal under the function it answers, so 0x83 gives fn=3.
std::string head(std::span<const std::uint8_t> payload) {
  return "net=" + std::to_string(payload[wire::kNetworkOffset]) +
         " fn=" + std::to_string(payload[wire::kFunctionOffset] & ~wire::kErrorFlag);
}

template <typename Number>
std::optional<Number> number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12" is a number, "12x", " 12" and an empty text are not.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value of "key=" among the meaning's words.
std::optional<std::string_view> field(std::string_view meaning, std::string_view key) {
  std::size_t at = 0;
  while (at < meaning.size()) {
    const std::size_t end = std::min(meaning.find(' ', at), meaning.size());
    const std::string_view word = meaning.substr(at, end - at);
    // The word must be longer than the key before the character after it is read. From
    // "result=-14" the key "result" gives "-14"; "reason=" gives an empty value, which is not the
    // same as no field.
    if (word.size() > key.size() && word.starts_with(key) && word[key.size()] == '=') return word.substr(key.size() + 1);
    // Steps over the blank; after the last word this lands past the end and stops the loop.
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace

// Describes as much as the length allows: each field is added only when its bytes are there, so a
// cut request still gives a usable line.
std::string DescribeRequest(std::span<const std::uint8_t> payload) {
  if (payload.size() < wire::kMinPayload) return "short";
  std::string text = head(payload);
  const auto function = static_cast<FunctionCode>(payload[wire::kFunctionOffset]);
  if (payload.size() < wire::kAreaSizeRequestLength) return text;
  text += numberField(function, wire::get16(payload, wire::kNumberOffset));
  if (function == FunctionCode::AreaPortion && payload.size() >= wire::kPortionRequestLength) {
    text += " offset=" + std::to_string(wire::get32(payload, wire::kPortionOffsetOffset));
  }
  // An area size request is shown without a count, whatever its length.
  if (function != FunctionCode::AreaSize && payload.size() >= wire::kObjectHeadLength) {
    text += " count=" + std::to_string(wire::get16(payload, wire::kCountOffset));
  }
  return text;
}

std::string DescribeAnswer(std::span<const std::uint8_t> payload) {
  if (payload.size() < wire::kMinPayload) return "short";
  // Refusals are taken first because they are too short for the fields below: 21 83 02 gives
  // "net=33 fn=3 result=refused:2".
  if (const auto error = wire::errorOf(payload)) {
    return head(payload) + " result=refused:" + std::to_string(static_cast<unsigned>(*error));
  }
  const auto function = static_cast<FunctionCode>(payload[wire::kFunctionOffset]);
  std::string text = head(payload);
  // From here on, "result=short" follows whatever fields could still be read.
  if (payload.size() < wire::kAreaSizeRequestLength) return text + " result=short";
  text += numberField(function, wire::get16(payload, wire::kNumberOffset));
  if (function == FunctionCode::AreaSize) {
    if (payload.size() < wire::kAreaSizeAnswerLength) return text + " result=short";
    return text + " size=" + std::to_string(wire::answerAreaSize(payload)) + " result=ok";
  }
  if (payload.size() < wire::kObjectHeadLength) return text + " result=short";
  if (function == FunctionCode::AreaPortion) {
    if (payload.size() < wire::kPortionDataOffset) return text + " result=short";
    text += " offset=" + std::to_string(wire::get32(payload, wire::kPortionOffsetOffset));
  }
  // The count is the one stated in the payload; "ok" means that the head is complete, not that so
  // many data bytes follow.
  return text + " count=" + std::to_string(wire::get16(payload, wire::kCountOffset)) + " result=ok";
}

TraceWriter::TraceWriter(Microseconds now) : now_(std::move(now)) {
  if (!now_) {
    // A steady clock does not go back when the system time is set, and the summary counts a line
    // earlier than its predecessor as bad.
    now_ = [] {
      return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
}

platform::Expected<platform::Done> TraceWriter::open(const QString& path) {
  // Line times are relative to this moment, so it has to be taken before the first line.
  start_ = now_();
  return file_.open(path, platform::AppendFile::Creation::New);
}

void TraceWriter::sent(std::span<const std::uint8_t> payload) { line(TraceTag::Sent, payload, DescribeRequest(payload)); }

void TraceWriter::received(std::span<const std::uint8_t> payload) {
  line(TraceTag::Received, payload, DescribeAnswer(payload));
}

void TraceWriter::dropped(std::span<const std::uint8_t> bytes, std::string_view reason) {
  // Only a plain word goes into the file: no reason can add a line or a field.
  std::string word;
  // Cut to the length that ParseTraceLine accepts; "bad sum" is written as "bad_sum".
  for (const char c : reason.substr(0, kLongestReason)) {
    word += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ? c : '_';
  }
  // The reader refuses a dropped frame without a reason, so an empty one gets a word.
  if (word.empty()) word = "unknown";
  line(TraceTag::Dropped, bytes, "reason=" + word + ' ' + DescribeAnswer(bytes));
}

void TraceWriter::noise(std::span<const std::uint8_t> bytes) { line(TraceTag::Noise, bytes, "noise"); }

void TraceWriter::result(std::int32_t code) { line(TraceTag::Result, {}, "result=" + std::to_string(code)); }

void TraceWriter::line(TraceTag tag, std::span<const std::uint8_t> bytes, const std::string& meaning) {
  // Without an open file every call does nothing, so callers need not check whether tracing is on.
  if (!file_.isOpen()) return;
  std::string text = std::to_string(now_() - start_) + ' ' + std::string(tagText(tag));
  // With no bytes the tag is the last thing before the mark, as in "95020 = ; result=-14".
  if (!bytes.empty()) text += ' ' + wire::toHex(bytes);
  text += std::string(kMeaningMark) + meaning + '\n';
  // A trace that cannot be written (a full disk) stops; the link goes on.
  if (!file_.write(QByteArray::fromStdString(text))) file_.close();
}

// For "1520 -> 21 03 ; net=33" the part before the mark splits at its first two blanks into time,
// tag and hex. One wrong part rejects the whole line; no half-filled result is returned.
std::optional<TraceLine> ParseTraceLine(std::string_view text) {
  const std::size_t mark = text.find(kMeaningMark);
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string_view before = text.substr(0, mark);
  const std::string_view meaning = text.substr(mark + kMeaningMark.size());
  const std::size_t space = before.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  // Without a second blank the tag runs to the end and the line has no bytes.
  const std::size_t tagEnd = std::min(before.find(' ', space + 1), before.size());
  TraceLine line;
  const auto time = number<std::int64_t>(before.substr(0, space));
  const auto tag = tagOf(before.substr(space + 1, tagEnd - space - 1));
  if (!time || *time < 0 || !tag) return std::nullopt;
  line.time = *time;
  line.tag = *tag;
  if (tagEnd < before.size()) {
    auto bytes = wire::fromHex(before.substr(tagEnd + 1));
    if (!bytes || bytes->size() > wire::kMaxFrame) return std::nullopt;
    line.bytes = std::move(*bytes);
  }
  // Requests and answers need at least a minimal payload; dropped frames and noise may be shorter.
  const bool frame = line.tag == TraceTag::Sent || line.tag == TraceTag::Received;
  if (frame && line.bytes.size() < wire::kMinPayload) return std::nullopt;
  if (line.tag == TraceTag::Dropped) {
    const auto reason = field(meaning, "reason");
    if (!reason || reason->empty() || reason->size() > kLongestReason) return std::nullopt;
    line.reason = std::string(*reason);
  }
  if (line.tag == TraceTag::Result) {
    const auto code = field(meaning, "result");
    const auto value = code ? number<std::int32_t>(*code) : std::nullopt;
    // A result line must hold a whole number and no bytes, so "result=ok" is refused here.
    if (!value || !line.bytes.empty()) return std::nullopt;
    line.result = *value;
  }
  return line;
}

// Goes through the text once, keeping the open exchange, the last request with its result, and the
// last time. Bad lines are counted and change none of these.
TraceSummary SummariseTrace(const QByteArray& text, const TraceSummaryOptions& options) {
  TraceSummary summary;
  std::optional<TraceExchange> open;
  std::vector<std::uint8_t> lastRequest;
  // How the exchange of the last request ended; 0 also while none has.
  std::int32_t lastResult = 0;
  std::optional<std::int64_t> lastTime;
  std::vector<TraceExchange> answered;
  for (const QByteArray& raw : text.split('\n')) {
    // The split leaves an empty piece after the final newline; it is not a bad line.
    if (raw.trimmed().isEmpty()) continue;
    const auto line = ParseTraceLine(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())));
    if (!line || (lastTime && line->time < *lastTime)) {
      ++summary.badLines;
      continue;
    }
    // With the default gap of 1000000, lines at 2000000 and 3500000 give a silence of 1500000
    // beginning at 2000000. A pause of exactly the gap is not listed.
    if (lastTime && line->time - *lastTime > options.gap) summary.gaps.push_back({*lastTime, line->time - *lastTime});
    lastTime = line->time;
    switch (line->tag) {
      case TraceTag::Sent:
        ++summary.exchanges;
        // A retry is the same bytes sent straight after a failure. A request, "result=-14" and the
        // same request again add one retry and one to retryCauses[-14]; repeating a request that
        // was answered adds none.
        if (lastResult != 0 && line->bytes == lastRequest) {
          ++summary.retries;
          ++summary.retryCauses[lastResult];
        }
        lastRequest = line->bytes;
        lastResult = 0;
        // Replaces an exchange still open: one that never got its result line stays counted in
        // `exchanges` but cannot appear among the slowest.
        open = TraceExchange{line->time, line->time, DescribeRequest(line->bytes), 0};
        break;
      case TraceTag::Received: break;
      case TraceTag::Dropped: ++summary.droppedFrames[line->reason]; break;
      case TraceTag::Noise: summary.noiseBytes += line->bytes.size(); break;
      case TraceTag::Result:
        lastResult = line->result;
        if (line->result == 0) {
          ++summary.answers;
        } else {
          ++summary.failures[line->result];
        }
        // A result with no request before it is counted above, but has no start from which to
        // measure.
        if (open) {
          open->endedAt = line->time;
          open->result = line->result;
          if (line->result == 0) answered.push_back(*open);
          open.reset();
        }
        break;
    }
  }
  const auto longest = [](const TraceExchange& a, const TraceExchange& b) {
    return a.endedAt - a.sentAt > b.endedAt - b.sentAt;
  };
  // The stable sort keeps exchanges of equal length in the order of the trace.
  std::ranges::stable_sort(answered, longest);
  // Taking the smaller size matters: resizing upwards would add empty exchanges.
  answered.resize(std::min(answered.size(), options.slowest));
  summary.slowest = std::move(answered);
  std::ranges::stable_sort(summary.gaps, [](const TraceGap& a, const TraceGap& b) { return a.length > b.length; });
  summary.gaps.resize(std::min(summary.gaps.size(), options.gaps));
  return summary;
}

}  // namespace linklib
