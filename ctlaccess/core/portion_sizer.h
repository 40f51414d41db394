#pragma once
// The size of each portion a transfer asks for. The window keeps the user's
// choice; a program without one may let the line's noise decide: a damaged
// answer costs its whole portion, so on a noisy line a shorter portion pays
// better than a long one, while an attempt that gets no answer at all costs
// the same at every size, which pays for longer portions.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace ctlaccess {

// What became of one attempt of a portion.
enum class AttemptOutcome {
  Whole,    // a sound answer
  Damaged,  // an answer came damaged (checksum, noise, a wrong answer)
  Silent,   // no answer at all: a damaged request, or a controller that said nothing
  Failed,   // anything else (a refusal, a lost line, a stop): tells nothing of the noise
};

struct AttemptReport {
  uint16_t size = 0;  // asked for
  AttemptOutcome outcome = AttemptOutcome::Whole;
  double seconds = 0;
};

// What became of one portion.
struct PortionReport {
  uint16_t size = 0;  // as the sizer chose it; the last portion of an area may ask for less
  std::vector<AttemptReport> attempts;
  bool whole = false;  // the portion arrived
};

class PortionSizer {
 public:
  virtual ~PortionSizer() = default;
  // The size of the next portion.
  virtual uint16_t nextPortionSize() = 0;
  // After a failed attempt of a portion asked at `size`, with the portion's
  // attempts so far: the size its next attempt asks for, never more.
  virtual uint16_t retrySize(uint16_t size, std::span<const AttemptReport> /*attempts*/) { return size; }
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
// timing say pays best. An attempt at size n:
// - gets no answer with a chance s that is the same at every size (a
//   damaged request, a controller that drops one), and then costs S, the
//   library's wait and the silence after it;
// - otherwise brings an answer of n + 16 bytes that comes whole with a
//   chance p(n); the answer takes those n + 16 characters on the line plus a
//   time T the same at every size (the request and the turnaround), and a
//   damaged one a time D more (the line let settle).
// So a whole portion takes [s S + (1 - s)((n + 16) c + T + D (1 - p))] /
// ((1 - s) p) seconds, and size n yields n bytes in that time. s and S are
// measured over the recent attempts; p is the share measured at each size
// recently (older attempts count less and less, those at sizes no longer in
// use more slowly), and where a size has few, what the damage measured at
// all sizes says: damage that grows with length (bit errors: p = exp(-beta
// (n + 16))) or damage the same at every length (a burst that hits one frame
// whatever its length), each fitted and weighed by how well it explains the
// answers at the sizes measured, the first held likelier while one size
// alone cannot tell. c (unless known), T and D come from the times the
// answered attempts took. It starts at the largest size and moves only when
// another size promises clearly more, and only after a few portions at the
// present one, so it does not swing; after a long stay at one size it tries
// the next larger one when nothing measured there says it would not pay,
// since only a larger size measured can show that the portions were made
// small for nothing. A portion whose answers keep coming damaged is asked
// again at half its size within its attempts, so a bad start does not end a
// read; silence shrinks nothing.
class AdaptivePortionSize final : public PortionSizer {
 public:
  // `characterSeconds`: the time of one character on the line when known
  // (10 / baud), else 0: then it is measured.
  AdaptivePortionSize(std::span<const uint16_t> sizes, double characterSeconds);

  uint16_t nextPortionSize() override { return current_; }
  uint16_t retrySize(uint16_t size, std::span<const AttemptReport> attempts) override;
  void portionRead(const PortionReport& report) override;

  // The measured chance that a byte of an answer is damaged, were all damage
  // to grow with length.
  double byteDamageRate() const;
  // The measured chance that an answer is damaged whatever its length,
  // weighed by how likely such damage is judged.
  double frameDamageRate() const;
  // The measured chance that an attempt gets no answer at all.
  double silentRate() const;
  // The model's bytes a second at `size`, with what is measured so far.
  double expectedGoodput(uint16_t size) const;

  struct SizeRecord {
    uint64_t portions = 0;
    uint64_t attempts = 0;  // answered
    uint64_t damaged = 0;
    uint64_t silent = 0;
  };
  // Portions read at each size chosen, and their attempts there.
  const std::map<uint16_t, SizeRecord>& record() const { return record_; }

 private:
  void learnFrom(const AttemptReport& attempt);
  // The share of answers that come whole at `size`: as measured there, or
  // as the fit says where nothing is.
  double wholeShare(uint16_t size) const;
  void fitTiming();
  void fitDamage();
  void chooseSize();

  std::array<uint16_t, 16> sizes_{};
  std::size_t sizeCount_ = 0;
  uint16_t current_ = 0;
  int portionsSinceChange_ = 0;
  // Portions in a row after which a size on one side (-1 smaller, 1 larger)
  // promised more than each margin of the moves (3 %, a quarter, twice).
  int betterSide_ = 0;
  std::array<int, 3> betterRuns_{};
  // Decayed counts of the answers at each size, and of the attempts that got
  // none with their seconds.
  struct Exposure {
    double answers = 0;
    double damaged = 0;
  };
  std::map<uint16_t, Exposure> exposure_;
  double attempts_ = 0;
  double silent_ = 0;
  double silentSeconds_ = 0;
  // The fitted damage: exp(-beta (n + 16)) of answers come whole if it grows
  // with length, q if not, and how likely the second is.
  double byteDamage_ = 0;  // beta
  double frameWhole_ = 1;  // q
  double frameWeight_ = 0;
  // Sums over the answered attempts for the least-squares fit of an
  // attempt's seconds.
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

// The sizes chosen and what the attempts met at each, as --stats prints them.
QString PortionSizeRecordText(const std::map<uint16_t, AdaptivePortionSize::SizeRecord>& record);

}  // namespace ctlaccess
