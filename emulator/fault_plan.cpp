#include "emulator/fault_plan.h"

#include <algorithm>
#include <utility>

#include "wire/payloads.h"

namespace ctlemu {

namespace {

// Another stream from the same seed for the requests' noise.
constexpr std::uint64_t kReceiveStream = 0x9E3779B97F4A7C15ULL;

bool rolls(std::mt19937_64& random, double probability) {
  if (probability <= 0) return false;
  // 53 random bits make a number in [0, 1), the same on every platform.
  const double unit = static_cast<double>(random() >> 11) * 0x1.0p-53;
  return unit < probability;
}

}  // namespace

FaultPlan::FaultPlan(const FaultOptions& options, std::uint64_t seed)
    : options_(options), random_(seed), receiveRandom_(seed ^ kReceiveStream) {}

bool FaultPlan::silences(std::span<const std::uint8_t> request) const {
  return options_.silentObject && request.size() >= wire::kNumberOffset + 2 &&
         wire::get16(request, wire::kNumberOffset) == *options_.silentObject;
}

bool FaultPlan::dropsAnswer() { return roll(options_.dropRate); }

bool FaultPlan::shortens(wire::Bytes& answer) const {
  if (!options_.shortAnswerArea || answer.size() <= wire::kPortionDataOffset ||
      answer[wire::kFunctionOffset] != static_cast<std::uint8_t>(wire::FunctionCode::AreaPortion) ||
      wire::get16(answer, wire::kNumberOffset) != *options_.shortAnswerArea) {
    return false;
  }
  answer.pop_back();
  wire::put16(answer, wire::kCountOffset, static_cast<std::uint16_t>(answer.size() - wire::kPortionDataOffset));
  return true;
}

std::optional<std::string_view> FaultPlan::misanswers(std::span<const std::uint8_t> request, wire::Bytes& answer) {
  // A write's acknowledgement is its head alone: nothing to cut.
  if (!options_.wrongAnswerEvery || wire::errorOf(answer) ||
      request[wire::kFunctionOffset] == static_cast<std::uint8_t>(wire::FunctionCode::ObjectWrite)) {
    return std::nullopt;
  }
  const wire::Bytes asked(request.begin(), request.end());
  wire::Bytes& last = lastAnswers_[request[wire::kFunctionOffset]];
  const wire::Bytes earlier = std::exchange(last, answer);
  // A repeat of the request answered wrongly gets the truth.
  if (asked == lastMisanswered_ || ++answered_ % *options_.wrongAnswerEvery != 0) return std::nullopt;
  lastMisanswered_ = asked;
  const std::size_t head = std::min(answer.size(), request[wire::kFunctionOffset] ==
                                                           static_cast<std::uint8_t>(wire::FunctionCode::AreaPortion)
                                                       ? wire::kPortionDataOffset
                                                       : wire::kCountOffset + 2);
  const int kind = wrongKind_++ % 3;
  // An earlier request's answer: only one that echoes something else.
  if (kind == 2 && !earlier.empty() && !wire::isAnswerTo(request, earlier)) {
    answer = earlier;
    return "an earlier request's answer";
  }
  if (kind == 1 && answer.size() > head + 1) {
    answer.resize(head + (answer.size() - head) / 2);
    return "half its data";
  }
  answer.resize(head);
  return "cut to its head";
}

bool FaultPlan::readdresses(wire::Bytes& answer) {
  if (!roll(options_.wrongAddressRate)) return false;
  // Another network number whatever the own number is.
  answer[wire::kNetworkOffset] =
      static_cast<std::uint8_t>(answer[wire::kNetworkOffset] % wire::kMaxNetNumber + wire::kMinNetNumber);
  return true;
}

double FaultPlan::flipRate() const {
  const bool later = options_.bitFlipChangeAfter && frameBytesSent_ >= *options_.bitFlipChangeAfter;
  return later ? options_.laterBitFlipRate : options_.bitFlipRate;
}

bool FaultPlan::corrupts(wire::Bytes& frame) {
  const double flipRate = this->flipRate();
  frameBytesSent_ += frame.size();
  bool changed = false;
  if (flipRate > 0) {
    // The bytes to flip, drawn as gaps between them: one draw per flip, not per byte.
    std::geometric_distribution<std::size_t> gap(flipRate);
    for (std::size_t at = gap(random_); at < frame.size(); at += 1 + gap(random_)) {
      frame[at] ^= static_cast<std::uint8_t>(1U << (random_() % 8));
      changed = true;
    }
  }
  if (roll(options_.corruptRate)) {
    const auto at = static_cast<std::size_t>(random_() % frame.size());
    frame[at] ^= static_cast<std::uint8_t>(1 + random_() % 255);
    changed = true;
  }
  return changed;
}

std::size_t FaultPlan::flipsReceived(std::span<std::uint8_t> bytes) {
  if (!options_.bothWays) return 0;
  const double rate = flipRate();
  // A new rate draws anew; a flip due later stays due across reads, so how
  // the bytes were split on their way changes nothing.
  if (rate != receivedFlipRate_) untilReceivedFlip_.reset();
  receivedFlipRate_ = rate;
  if (rate <= 0) return 0;
  std::size_t changed = 0;
  std::size_t at = 0;
  for (;;) {
    if (!untilReceivedFlip_) untilReceivedFlip_ = std::geometric_distribution<std::uint64_t>(rate)(receiveRandom_);
    if (*untilReceivedFlip_ >= bytes.size() - at) {
      *untilReceivedFlip_ -= bytes.size() - at;
      return changed;
    }
    at += static_cast<std::size_t>(*untilReceivedFlip_);
    bytes[at] ^= static_cast<std::uint8_t>(1U << (receiveRandom_() % 8));
    ++changed;
    ++at;
    untilReceivedFlip_.reset();
  }
}

bool FaultPlan::damagesRequest() { return options_.bothWays && rolls(receiveRandom_, options_.corruptRate); }

bool FaultPlan::roll(double probability) { return rolls(random_, probability); }

}  // namespace ctlemu
