#include "emulator/fault_plan.h"

#include "wire/protocol.h"

namespace ctlemu {

FaultPlan::FaultPlan(const FaultOptions& options, std::uint64_t seed) : options_(options), random_(seed) {}

bool FaultPlan::silences(std::span<const std::uint8_t> request) const {
  return options_.silentObject && request.size() >= wire::kNumberOffset + 2 &&
         get16(request, wire::kNumberOffset) == *options_.silentObject;
}

bool FaultPlan::dropsAnswer() { return roll(options_.dropRate); }

bool FaultPlan::shortens(Bytes& answer) const {
  if (!options_.shortAnswerArea || answer.size() <= wire::kPortionDataOffset ||
      answer[wire::kFunctionOffset] != static_cast<std::uint8_t>(wire::FunctionCode::AreaPortion) ||
      get16(answer, wire::kNumberOffset) != *options_.shortAnswerArea) {
    return false;
  }
  answer.pop_back();
  const auto count = static_cast<std::uint16_t>(answer.size() - wire::kPortionDataOffset);
  answer[wire::kCountOffset] = static_cast<std::uint8_t>(count & 0xFF);
  answer[wire::kCountOffset + 1] = static_cast<std::uint8_t>(count >> 8);
  return true;
}

bool FaultPlan::readdresses(Bytes& answer) {
  if (!roll(options_.wrongAddressRate)) return false;
  // Another number in 1..250 whatever the own number is.
  answer[wire::kNetworkOffset] = static_cast<std::uint8_t>(answer[wire::kNetworkOffset] % 250 + 1);
  return true;
}

bool FaultPlan::corrupts(Bytes& frame) {
  if (!roll(options_.corruptRate)) return false;
  const auto at = static_cast<std::size_t>(random_() % frame.size());
  frame[at] ^= static_cast<std::uint8_t>(1 + random_() % 255);
  return true;
}

bool FaultPlan::roll(double probability) {
  if (probability <= 0) return false;
  // 53 random bits make a number in [0, 1), the same on every platform.
  const double unit = static_cast<double>(random_() >> 11) * 0x1.0p-53;
  return unit < probability;
}

}  // namespace ctlemu
