#include "zrvclnk/answer_timing.h"

#include <algorithm>

#include "wire/bytes.h"
#include "wire/protocol.h"

namespace zrvclnk {
namespace {

// RFC 6298's gains: the mean moves an eighth of the way to each measurement,
// the mean deviation a quarter.
constexpr int kMeanGain = 8;
constexpr int kDeviationGain = 4;
constexpr int kDeviations = 4;
// A slow answer's time varies with what delays it: at least a quarter of the
// mean on top.
constexpr int kMeanShare = 4;
// After this many back-offs in a row the measurements no longer describe the
// line: the next one starts afresh (RFC 6298, 5.7).
constexpr int kStaleBackOffs = 3;
// More doublings than this reach any ceiling.
constexpr int kMostDoublings = 16;
// Kinds of request learnt per link; a program asks for few. Others wait the
// whole response time.
constexpr std::size_t kMostKinds = 64;
constexpr std::size_t kFrameGapCharacters = 10;
// Answers in pieces before the pauses measured inside them set the frame gap.
constexpr int kLeastGapSamples = 8;

}  // namespace

void LearntWait::sample(Clock::duration measured) {
  measured = std::max(measured, Clock::duration::zero());
  if (!measured_ || backOffs_ >= kStaleBackOffs) {
    mean_ = measured;
    deviation_ = measured / 2;
    samples_ = 0;
  } else {
    const Clock::duration difference = measured > mean_ ? measured - mean_ : mean_ - measured;
    deviation_ += (difference - deviation_) / kDeviationGain;
    mean_ += (measured - mean_) / kMeanGain;
  }
  measured_ = true;
  ++samples_;
  backOffs_ = 0;
}

Clock::duration LearntWait::wait(Clock::duration ceiling) const {
  if (!measured_) return ceiling;
  const Clock::duration margin =
      std::max({kDeviations * deviation_, Clock::duration(kLearntWaitMargin), mean_ / kMeanShare});
  Clock::duration wait = mean_ + margin;
  for (int doubling = 0; doubling < std::min(backOffs_, kMostDoublings) && wait < ceiling; ++doubling) wait *= 2;
  return std::min(wait, ceiling);
}

std::uint32_t AnswerTiming::kindOf(std::span<const std::uint8_t> request) {
  // The function above the area or object number, which every request of
  // four bytes and more carries.
  const std::uint32_t number = request.size() >= wire::kNumberOffset + 2 ? wire::get16(request, wire::kNumberOffset) : 0;
  return std::uint32_t{request[wire::kFunctionOffset]} * 0x10000U + number;
}

Clock::duration AnswerTiming::answerWait(std::span<const std::uint8_t> request, Clock::duration ceiling) const {
  const auto learnt = answerStarts_.find(kindOf(request));
  return learnt == answerStarts_.end() ? ceiling : learnt->second.wait(ceiling);
}

Clock::duration AnswerTiming::frameGap(const LineTiming& line) const {
  const Clock::duration ceiling = line.frameGap();
  if (gaps_.samples() < kLeastGapSamples) return ceiling;
  return std::clamp(gaps_.wait(ceiling), Clock::duration(line.transmitTime(kFrameGapCharacters)), ceiling);
}

std::optional<Clock::duration> AnswerTiming::measuredFirstByte(std::span<const std::uint8_t> request) const {
  const auto learnt = answerStarts_.find(kindOf(request));
  if (learnt == answerStarts_.end() || !learnt->second.measured()) return std::nullopt;
  return learnt->second.mean();
}

void AnswerTiming::exchangeEnded(std::span<const std::uint8_t> request, const ExchangeTiming& exchange) {
  const std::uint32_t kind = kindOf(request);
  auto learnt = answerStarts_.find(kind);
  if (learnt == answerStarts_.end() && answerStarts_.size() < kMostKinds) {
    learnt = answerStarts_.emplace(kind, LearntWait{}).first;
  }
  if (exchange.result == LinkError::None && exchange.firstByte && !afterFailure_) {
    if (learnt != answerStarts_.end()) learnt->second.sample(*exchange.firstByte);
    if (exchange.longestGap) gaps_.sample(*exchange.longestGap);
  }
  if (exchange.answerLate && learnt != answerStarts_.end()) learnt->second.backOff();
  if (exchange.frameCut) gaps_.backOff();
  // After a failure the programs retry, a late answer to the failed request
  // may pass for the next one's: no measurement from that one.
  afterFailure_ = exchange.result != LinkError::None && retryClass(toCode(exchange.result)) == RetryClass::WorthRetrying;
}

}  // namespace zrvclnk
