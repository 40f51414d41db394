#include "zrvclnk/request_exchange.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "wire/frame_codec.h"
#include "wire/protocol.h"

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

bool answersRequest(std::span<const std::uint8_t> answer, std::span<const std::uint8_t> request) {
  return answer[wire::kNetworkOffset] == request[wire::kNetworkOffset] &&
         (answer[wire::kFunctionOffset] == request[wire::kFunctionOffset] ||
          answer[wire::kFunctionOffset] == (request[wire::kFunctionOffset] | wire::kErrorFlag));
}

class Receiver {
 public:
  Receiver(ExchangeLink& link, std::span<const std::uint8_t> request, std::span<std::uint8_t> response,
           std::uint16_t& answerLength)
      : link_(link),
        request_(request),
        response_(response),
        answerLength_(answerLength),
        decoder_([this](std::span<const std::uint8_t> payload) {
          arrived_.emplace_back(payload.begin(), payload.end());
        }) {}

  LinkError run();

 private:
  LinkError receive(const Deadline& firstByte, const Deadline& whole);
  // The outcome once the answer to this request is among the decoded frames;
  // nothing while it is not.
  std::optional<LinkError> takeArrived();
  std::optional<LinkError> take(std::span<const std::uint8_t> answer);
  // Why the time ran out, most telling reason first.
  LinkError missedReason() const;
  void countDrops();
  // After a missed answer a late one may still be on its way: let it pass
  // before the next request goes out.
  void letLineSettle();

  ExchangeLink& link_;
  std::span<const std::uint8_t> request_;
  std::span<std::uint8_t> response_;
  std::uint16_t& answerLength_;
  wire::FrameDecoder decoder_;
  std::vector<std::vector<std::uint8_t>> arrived_;
  Clock::time_point start_{};
  bool foreignSeen_ = false;
};

LinkError Receiver::run() {
  LinkStatistics& stats = link_.statistics;
  const std::vector<std::uint8_t> frame = wire::encodeFrame(request_);
  const std::size_t largestAnswer = std::min(response_.size(), wire::kMaxPayload) + wire::kFrameOverhead;

  link_.transport.flushInput();
  start_ = link_.time.now();
  const Deadline firstByte(link_.time, link_.timing.firstByteTime(frame.size()));
  const Deadline whole(link_.time, link_.timing.exchangeTime(frame.size(), largestAnswer));
  ++stats.requests;
  link_.traffic.add(TrafficKind::Sent, request_);
  LinkError result = link_.transport.writeAll(frame, whole);
  if (result == LinkError::None) {
    stats.bytesSent += frame.size();
    result = receive(firstByte, whole);
  }
  countDrops();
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
  return result;
}

LinkError Receiver::receive(const Deadline& firstByte, const Deadline& whole) {
  const Duration gap = link_.timing.frameGap();
  std::array<std::uint8_t, 512> buffer{};
  bool anyByte = false;
  Clock::time_point lastByte = start_;
  for (;;) {
    Deadline wait = anyByte ? whole : firstByte;
    // A frame in progress, or a damaged one just dropped, is judged when the line falls silent.
    if (decoder_.inFrame() || decoder_.drops().badChecksums > 0) wait = wait.notAfter(lastByte + gap);
    const ReadResult read = readPumping(link_.transport, buffer, wait, link_.pump);
    if (read.error != LinkError::None) return read.error;
    if (read.count > 0) {
      anyByte = true;
      lastByte = link_.time.now();
      link_.statistics.bytesReceived += read.count;
      decoder_.feed(std::span<const std::uint8_t>(buffer).first(read.count));
      if (const auto outcome = takeArrived()) return *outcome;
      continue;
    }
    const bool silent = link_.time.now() - lastByte >= gap;
    if (silent && decoder_.inFrame()) {
      decoder_.lineIdle();
      if (const auto outcome = takeArrived()) return *outcome;
    }
    // A controller sends its answer once: after a damaged frame and silence nothing more will come.
    const bool damagedThenSilent = silent && !decoder_.inFrame() && decoder_.drops().badChecksums > 0;
    if (whole.expired() || (!anyByte && firstByte.expired()) || damagedThenSilent) return missedReason();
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
  if (!answersRequest(answer, request_)) {
    ++stats.wrongAddress;
    foreignSeen_ = true;
    link_.traffic.add(TrafficKind::Dropped, answer,
                      answer[wire::kNetworkOffset] != request_[wire::kNetworkOffset] ? "другой сетевой номер"
                                                                                      : "ответ на другую функцию");
    return std::nullopt;
  }
  link_.traffic.add(TrafficKind::Received, answer);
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
  const Deadline settle(link_.time, link_.timing.frameGap());
  while (!settle.expired()) {
    const ReadResult read = readPumping(link_.transport, buffer, settle, link_.pump);
    if (read.error != LinkError::None) return;
    link_.statistics.bytesReceived += read.count;
    link_.statistics.noiseBytes += read.count;
  }
  link_.transport.flushInput();
}

}  // namespace

LinkError exchange(ExchangeLink& link, std::span<const std::uint8_t> request, std::span<std::uint8_t> response,
                   std::uint16_t& answerLength) {
  answerLength = 0;
  if (request.size() < kMinRequest || request.size() > kMaxRequest) return LinkError::RequestLength;
  return Receiver(link, request, response, answerLength).run();
}

}  // namespace zrvclnk
