#pragma once
// The size of each portion a transfer asks for. The window keeps the user's
// choice; a program without one may let the line's noise decide: a damaged
// answer costs its whole portion, so on a noisy line a shorter portion pays
// better than a long one.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <span>

namespace ctlaccess {

// What became of one portion.
struct PortionReport {
  uint16_t size = 0;      // asked for
  int damagedAttempts = 0;  // answers that came damaged (checksum, noise, a wrong answer)
  int silentAttempts = 0;   // attempts that failed otherwise (silence, a lost line): no noise
  bool whole = false;     // the portion arrived
  double seconds = 0;     // from its first attempt to its end
};

class PortionSizer {
 public:
  virtual ~PortionSizer() = default;
  // The size of the next portion.
  virtual uint16_t nextPortionSize() = 0;
  virtual void portionRead(const PortionReport& report) = 0;
};

class FixedPortionSize final : public PortionSizer {
 public:
  explicit FixedPortionSize(uint16_t size) : size_(size) {}
  uint16_t nextPortionSize() override { return size_; }
  void portionRead(const PortionReport&) override {}

 private:
  uint16_t size_;
};

// Moves among `sizes` towards the one that the line's measured noise and
// timing say pays best: with b the chance that a byte is damaged, an answer
// of n + 16 bytes comes whole with p = (1 - b)^(n + 16), and an attempt takes
// those n + 16 characters on the line plus a time T that is the same at
// every size (the request and the turnaround), and a damaged one D more (the
// line let settle), so a portion size n yields
// n p / ((n + 16) c + T + D (1 - p)) bytes a second.
// b is measured over the recent answers (older ones count less and less), c
// (unless known), T and D from the times the attempts took. It starts at the largest size and
// moves only when another size promises clearly more, and only after a few
// portions at the present one, so it does not swing. Silence and a lost line
// are no noise: only damaged answers count against a size.
class AdaptivePortionSize final : public PortionSizer {
 public:
  // `characterSeconds`: the time of one character on the line when known
  // (10 / baud), else 0: then it is measured.
  AdaptivePortionSize(std::span<const uint16_t> sizes, double characterSeconds);

  uint16_t nextPortionSize() override { return current_; }
  void portionRead(const PortionReport& report) override;

  // The measured chance that a byte comes damaged.
  double byteDamageRate() const;
  // The model's bytes a second at `size`, with what is measured so far.
  double expectedGoodput(uint16_t size) const;

  struct SizeRecord {
    uint64_t portions = 0;
    uint64_t attempts = 0;
    uint64_t damaged = 0;
  };
  // Portions read at each size, and the answers that came damaged there.
  const std::map<uint16_t, SizeRecord>& record() const { return record_; }

 private:
  void fitTiming();
  double meanExposed() const { return exposedBytes_ / exposedAnswers_; }

  std::array<uint16_t, 16> sizes_{};
  std::size_t sizeCount_ = 0;
  uint16_t current_ = 0;
  int portionsSinceChange_ = 0;
  // Portions in a row after which a size on one side (-1 smaller, 1 larger)
  // promised more than each margin of the moves (3 %, a quarter, twice).
  int betterSide_ = 0;
  std::array<int, 3> betterRuns_{};
  // Decayed sums: damaged answers, and bytes exposed to damage.
  double damaged_ = 0;
  double exposedBytes_ = 0;
  double exposedAnswers_ = 0;
  // Sums over the portions whose every attempt came back, for the
  // least-squares fit of an attempt's seconds.
  struct FitSums {
    double weight = 0, x = 0, z = 0, y = 0, xx = 0, zz = 0, xz = 0, xy = 0, zy = 0;
  } fit_;
  // The fit: seconds per character c, the fixed time T of an attempt and
  // what a damaged answer costs more, D.
  struct Timing {
    double perCharacter = 0, fixed = 0, damagedExtra = 0;
  } timing_;
  double characterSeconds_ = 0;
  bool characterSecondsKnown_ = false;
  std::map<uint16_t, SizeRecord> record_;
};

// The sizes used and the damage measured at each, as --stats prints them.
QString PortionSizeRecordText(const std::map<uint16_t, AdaptivePortionSize::SizeRecord>& record);

}  // namespace ctlaccess
