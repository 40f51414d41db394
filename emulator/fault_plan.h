#pragma once
// The faults ctlemu commits on request, each roll drawn from one generator
// seeded with --seed, so that the same requests meet the same faults.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <random>
#include <span>

#include "emulator/options.h"
#include "wire/bytes.h"

namespace ctlemu {

class FaultPlan {
 public:
  FaultPlan(const FaultOptions& options, std::uint64_t seed);

  // A request for the silent object or area: never answered.
  bool silences(std::span<const std::uint8_t> request) const;
  // Rolls whether the answer is left unsent.
  bool dropsAnswer();
  // A portion of the short-answer area loses its last byte (and its count
  // says so). True when the answer was changed.
  bool shortens(wire::Bytes& answer) const;
  // Every --wrong-answer-every'th request's first answer is made wrong; says
  // how, or nothing when the answer stays true.
  std::optional<std::string_view> misanswers(std::span<const std::uint8_t> request, wire::Bytes& answer);
  // Rolls whether the answer goes out under another network number.
  bool readdresses(wire::Bytes& answer);
  // Rolls whether one byte of the frame is damaged, and each byte's bit flip;
  // true when any byte was changed.
  bool corrupts(wire::Bytes& frame);
  // With --noise-both-ways, the bit flips on the bytes on their way to the
  // controllers; how many bytes were changed.
  std::size_t flipsReceived(std::span<std::uint8_t> bytes);
  // With --noise-both-ways, rolls whether a request frame came damaged, which
  // no controller answers.
  bool damagesRequest();

 private:
  bool roll(double probability);
  double flipRate() const;

  FaultOptions options_;
  std::mt19937_64 random_;
  // The requests' noise draws from its own generator, so that the bytes
  // received meet the same flips whenever the answers' rolls are made.
  std::mt19937_64 receiveRandom_;
  // Bytes on their way to the controllers before the next flip; none drawn yet.
  std::optional<std::uint64_t> untilReceivedFlip_;
  double receivedFlipRate_ = 0;
  std::uint64_t answered_ = 0;
  std::uint64_t frameBytesSent_ = 0;
  int wrongKind_ = 0;
  wire::Bytes lastMisanswered_;
  std::map<std::uint8_t, wire::Bytes> lastAnswers_;  // the last true answer of each function
};

}  // namespace ctlemu
