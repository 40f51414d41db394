#pragma once
// The faults ctlemu commits on request, each roll drawn from one generator
// seeded with --seed, so that the same requests meet the same faults.
#include <cstdint>
#include <random>
#include <span>

#include "emulator/bytes.h"
#include "emulator/options.h"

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
  bool shortens(Bytes& answer) const;
  // Rolls whether the answer goes out under another network number.
  bool readdresses(Bytes& answer);
  // Rolls whether one byte of the frame is damaged.
  bool corrupts(Bytes& frame);

 private:
  bool roll(double probability);

  FaultOptions options_;
  std::mt19937_64 random_;
};

}  // namespace ctlemu
