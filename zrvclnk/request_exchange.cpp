#include "zrvclnk/request_exchange.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "wire/frame_codec.h"
#include "wire/payloads.h"

namespace zrvclnk {
namespace {

LinkError refusal(wire::ErrorCode code) {
  switch (code) {
    case wire::ErrorCode::UnknownFunction: return LinkError::RefusedFunction;
    case wire::ErrorCode::UnknownAreaOrObject: return LinkError::RefusedObject;
    case wire::ErrorCode::BadLength: return LinkError::RefusedLength;
    case wire::ErrorCode::BadOffset: return LinkError::RefusedOffset;
    case wire::ErrorCode::WriteRefused: return LinkError::RefusedWrite;
  }
  return LinkError::RefusedOther;
}

// Why a decoded payload is not this request's answer, for the traffic log.
const char* notTheAnswerReason(std::span<const std::uint8_t> answer, std::span<const std::uint8_t> request) {
  if (answer[wire::kNetworkOffset] != request[wire::kNetworkOffset]) return "другой сетевой номер";
  if ((answer[wire::kFunctionOffset] & ~wire::kErrorFlag) != request[wire::kFunctionOffset]) {
    return "ответ на другую функцию";
  }
  return "ответ на другой запрос";
}

class Receiver {
 public:
  Receiver(ExchangeLink& link, std::span<const std::uint8_t> request, std::span<std::uint8_t> response,
           std::uint16_t& answerLength)
      : link_(link),
        request_(request),
        response_(response),
        answerLength_(answerLength),
        decoder_([this](std::span<const std::uint8_t> payload) { arrived_.emplace_back(payload.begin(), payload.end()); },
                 [this](wire::DropKind kind, std::span<const std::uint8_t> bytes) { traceDrop(kind, bytes); }) {}

  LinkError run();

 private:
  // `largestAnswer`: the most bytes the answer can take on the wire.
  LinkError receive(const Deadline& firstByte, const Deadline& whole, std::size_t largestAnswer);
  // Until when the line is read next: the wait ends there, or earlier with bytes.
  Deadline nextWait(const Deadline& firstByte, const Deadline& whole) const;
  // The outcome once the answer to this request is among the decoded frames;
  // nothing while it is not.
  std::optional<LinkError> takeArrived();
  std::optional<LinkError> take(std::span<const std::uint8_t> answer);
  // Why the answer was missed, most telling reason first.
  LinkError missedReason() const;
  void countDrops();
  // After a missed answer, stray bytes of it, or a late one, may still be on
  // their way: let them pass before the next request goes out.
  void letLineSettle();
  // What this exchange tells of the link's timing.
  ExchangeTiming timingOf(LinkError result) const;
  // The trace: noise bytes gather into one line until something else happens.
  void traceDrop(wire::DropKind kind, std::span<const std::uint8_t> bytes);
  void traceNoise(std::span<const std::uint8_t> bytes);
  void flushNoise();

  ExchangeLink& link_;
  std::span<const std::uint8_t> request_;
  std::span<std::uint8_t> response_;
  std::uint16_t& answerLength_;
  wire::FrameDecoder decoder_;
  std::vector<std::vector<std::uint8_t>> arrived_;
  Clock::time_point start_{};
  Clock::time_point firstByte_{};
  Clock::time_point lastByte_{};
  std::optional<Clock::duration> longestGap_;  // none while the answer came in one piece
  // The silence that ends a frame, as the link has learnt it.
  Clock::duration frameGap_{};
  bool anyByte_ = false;
  bool foreignSeen_ = false;
  // A frame with a sound header failed its check: its length said where it
  // ended, so the line has nothing more of it but stray bytes.
  bool damaged_ = false;
  std::vector<std::uint8_t> noiseRun_;
};

LinkError Receiver::run() {
  LinkStatistics& stats = link_.statistics;
  const std::vector<std::uint8_t> frame = wire::encodeFrame(request_);
  const std::size_t largestAnswer = std::min(response_.size(), wire::kMaxPayload) + wire::kFrameOverhead;

  link_.transport.flushInput();
  start_ = link_.time.now();
  frameGap_ = link_.learnt.frameGap(link_.timing);
  const Clock::duration answerWait = link_.learnt.answerWait(request_, link_.timing.firstByteTime(frame.size()));
  const Deadline firstByte = Deadline::at(link_.time, start_ + answerWait);
  // Once begun, an answer may take the whole time the settings allow: a
  // line that delivers in bursts may hold its last bytes back.
  const Deadline whole(link_.time, link_.timing.exchangeTime(frame.size(), largestAnswer));
  // Shown from the end of the request on the wire, as a controller's turnaround is.
  const auto afterRequest = [&](Clock::duration sinceStart) {
    return sinceStart - std::min<Clock::duration>(sinceStart, link_.timing.transmitTime(frame.size()));
  };
  stats.answerWait = afterRequest(answerWait);
  stats.frameGap = frameGap_;
  ++stats.requests;
  link_.traffic.add(TrafficKind::Sent, request_);
  if (link_.trace != nullptr) link_.trace->sent(request_);
  LinkError result = link_.transport.writeAll(frame, whole);
  if (result == LinkError::None) {
    stats.bytesSent += frame.size();
    result = receive(firstByte, whole, largestAnswer);
  }
  countDrops();
  const ExchangeTiming timing = timingOf(result);
  if (timing.firstByte) stats.lastTurnaround = afterRequest(*timing.firstByte);
  link_.learnt.exchangeEnded(request_, timing);
  switch (result) {
    case LinkError::Timeout:
      ++stats.timeouts;
      letLineSettle();
      break;
    case LinkError::Checksum:
    case LinkError::WrongAddress:
    case LinkError::Noise: letLineSettle(); break;
    case LinkError::LineCut:
    case LinkError::NoDevice:
    case LinkError::DeviceIo:
    case LinkError::NotOpen: ++stats.lineErrors; break;
    default: break;
  }
  flushNoise();
  if (link_.trace != nullptr) link_.trace->result(toCode(result));
  return result;
}

Deadline Receiver::nextWait(const Deadline& firstByte, const Deadline& whole) const {
  if (!anyByte_) return firstByte;
  if (damaged_) return whole.notAfter(lastByte_ + link_.timing.drainTime());
  const Clock::time_point gapEnds = lastByte_ + frameGap_;
  // A frame in progress, or one that broke (a false header, a cut), is judged
  // when the line falls silent.
  const wire::DropCounts& drops = decoder_.drops();
  if (decoder_.inFrame() || drops.badHeaders > 0 || drops.cutFrames > 0) return whole.notAfter(gapEnds);
  // Bytes that began no frame may be noise before a slow controller's answer:
  // they end the wait only once the answer should have begun.
  if (!foreignSeen_) return whole.notAfter(std::max(firstByte.when(), gapEnds));
  // Only another controller's frames so far: ours may still come.
  return whole;
}

LinkError Receiver::receive(const Deadline& firstByte, const Deadline& whole, std::size_t largestAnswer) {
  std::array<std::uint8_t, 512> buffer{};
  std::size_t takenLate = 0;
  for (;;) {
    const ReadResult read = readPumping(link_.transport, buffer, nextWait(firstByte, whole), link_.pump);
    if (read.error != LinkError::None) return read.error;
    if (read.count > 0) {
      const Clock::time_point now = link_.time.now();
      if (anyByte_) {
        longestGap_ = std::max(longestGap_.value_or(Clock::duration::zero()), now - lastByte_);
      } else {
        firstByte_ = now;
      }
      anyByte_ = true;
      lastByte_ = now;
      link_.statistics.bytesReceived += read.count;
      const std::uint64_t damagedBefore = decoder_.drops().badChecksums;
      decoder_.feed(std::span<const std::uint8_t>(buffer).first(read.count));
      if (const auto outcome = takeArrived()) return *outcome;
      damaged_ = damaged_ || decoder_.drops().badChecksums > damagedBefore;
      // A line that never falls silent always has bytes to read: the deadline
      // is checked after every read. Past it no read waits, and what is
      // already on hand (an answer that came while the host's events ran
      // long) is taken up to the size of one answer, never more.
      if (whole.expired()) {
        takenLate += read.count;
        if (takenLate > largestAnswer) return missedReason();
      }
      continue;
    }
    // The wait ran out in silence. A frame still in progress is cut; the
    // bytes it held are searched again, and may hold the answer.
    if (decoder_.inFrame()) {
      decoder_.lineIdle();
      if (const auto outcome = takeArrived()) return *outcome;
    }
    if (whole.expired() || !anyByte_ || damaged_) return missedReason();
    // Cut just now: judged by the rules for a broken frame, from the last byte on.
    if (nextWait(firstByte, whole).expired()) return missedReason();
  }
}

std::optional<LinkError> Receiver::takeArrived() {
  std::optional<LinkError> outcome;
  for (const auto& payload : std::exchange(arrived_, {})) {
    if (!outcome) outcome = take(payload);
  }
  return outcome;
}

std::optional<LinkError> Receiver::take(std::span<const std::uint8_t> answer) {
  LinkStatistics& stats = link_.statistics;
  if (!wire::isAnswerTo(request_, answer)) {
    ++stats.wrongAddress;
    foreignSeen_ = true;
    link_.traffic.add(TrafficKind::Dropped, answer, notTheAnswerReason(answer, request_));
    flushNoise();
    if (link_.trace != nullptr) link_.trace->dropped(answer, "foreign");
    return std::nullopt;
  }
  link_.traffic.add(TrafficKind::Received, answer);
  flushNoise();
  if (link_.trace != nullptr) link_.trace->received(answer);
  const Clock::duration roundTrip = link_.time.now() - start_;
  stats.lastRoundTrip = roundTrip;
  if (const auto error = wire::errorOf(answer)) {
    ++stats.refusals;
    return refusal(*error);
  }
  if (answer.size() > response_.size()) {
    ++stats.oversized;
    return LinkError::AnswerTooLarge;
  }
  std::ranges::copy(answer, response_.begin());
  answerLength_ = static_cast<std::uint16_t>(answer.size());
  ++stats.answers;
  stats.payloadBytes += answer.size();
  stats.totalRoundTrip += roundTrip;
  return LinkError::None;
}

LinkError Receiver::missedReason() const {
  const wire::DropCounts& drops = decoder_.drops();
  if (drops.badChecksums > 0) return LinkError::Checksum;
  if (foreignSeen_) return LinkError::WrongAddress;
  if (drops.noiseBytes > 0 || drops.badHeaders > 0 || drops.cutFrames > 0) return LinkError::Noise;
  return LinkError::Timeout;
}

void Receiver::countDrops() {
  const wire::DropCounts& drops = decoder_.drops();
  LinkStatistics& stats = link_.statistics;
  stats.noiseBytes += drops.noiseBytes;
  stats.badHeaders += drops.badHeaders;
  stats.checksumErrors += drops.badChecksums;
  stats.cutFrames += drops.cutFrames;
}

void Receiver::letLineSettle() {
  std::array<std::uint8_t, 512> buffer{};
  // After a damaged answer came whole, its length said where it ended and the
  // drain took what strayed after it. After bytes that made no answer, the
  // line must be silent for a frame gap since the last of them; it mostly is
  // by now. After no byte at all, a late answer may still begin: a whole gap.
  // Never longer than one gap from now, so a babbling line cannot hold the call.
  const Clock::duration gap = frameGap_;
  const Deadline longest = Deadline::at(link_.time, link_.time.now() + (damaged_ ? Clock::duration::zero() : gap));
  Clock::time_point quietFrom = anyByte_ ? lastByte_ : link_.time.now();
  for (;;) {
    const Deadline settle = longest.notAfter(quietFrom + gap);
    if (settle.expired()) break;
    const ReadResult read = readPumping(link_.transport, buffer, settle, link_.pump);
    if (read.error != LinkError::None) return;
    if (read.count == 0) continue;
    quietFrom = link_.time.now();
    link_.statistics.bytesReceived += read.count;
    link_.statistics.noiseBytes += read.count;
    traceNoise(std::span<const std::uint8_t>(buffer).first(read.count));
  }
  link_.transport.flushInput();
}

ExchangeTiming Receiver::timingOf(LinkError result) const {
  const wire::DropCounts& drops = decoder_.drops();
  ExchangeTiming timing;
  timing.result = result;
  timing.frameCut = drops.cutFrames > 0;
  const bool noFrameBegan = drops.badHeaders == 0 && drops.badChecksums == 0 && drops.cutFrames == 0 && !foreignSeen_;
  timing.answerLate = result == LinkError::Timeout || (result == LinkError::Noise && noFrameBegan);
  const bool clean = drops.noiseBytes == 0 && noFrameBegan;
  if (result == LinkError::None && clean) {
    timing.firstByte = firstByte_ - start_;
    timing.longestGap = longestGap_;
  }
  return timing;
}

void Receiver::traceDrop(wire::DropKind kind, std::span<const std::uint8_t> bytes) {
  if (link_.trace == nullptr) return;
  if (kind == wire::DropKind::Noise) {
    traceNoise(bytes);
    return;
  }
  flushNoise();
  // A damaged frame is shown as its payload, as every frame is; a broken
  // header or a cut frame has none to show apart from its framing.
  if (kind == wire::DropKind::BadChecksum) {
    const std::size_t payload = bytes.size() - wire::kFrameOverhead;
    link_.trace->dropped(bytes.subspan(wire::kHeaderSize, payload), "checksum");
  } else {
    link_.trace->dropped(bytes, kind == wire::DropKind::CutFrame ? "cut" : "header");
  }
}

void Receiver::traceNoise(std::span<const std::uint8_t> bytes) {
  if (link_.trace == nullptr) return;
  // A line holds at most a frame's bytes, as a trace reader takes them.
  for (const std::uint8_t byte : bytes) {
    noiseRun_.push_back(byte);
    if (noiseRun_.size() == wire::kMaxFrame) flushNoise();
  }
}

void Receiver::flushNoise() {
  if (link_.trace == nullptr || noiseRun_.empty()) return;
  link_.trace->noise(noiseRun_);
  noiseRun_.clear();
}

}  // namespace

LinkError exchange(ExchangeLink& link, std::span<const std::uint8_t> request, std::span<std::uint8_t> response,
                   std::uint16_t& answerLength) {
  answerLength = 0;
  if (request.size() < kMinRequest || request.size() > kMaxRequest) return LinkError::RequestLength;
  return Receiver(link, request, response, answerLength).run();
}

}  // namespace zrvclnk
