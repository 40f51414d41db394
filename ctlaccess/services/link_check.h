#pragma once
// How a link behaves, from a short run of small and large reads of the
// journal's data, and what that means for a long read: the times a journal
// and a software image would take at the best portion size, from the same
// model that sizes the portions of a read (portion_sizer.h).
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "ctlaccess/core/outcome.h"
#include "ctlaccess/core/program_state.h"

namespace ctlaccess {

struct LinkCheckLimits {
  double seconds = 4.0;      // the run ends after this, whatever it met
  int portionsEachSize = 24;  // or once each size had this many
  uint16_t smallSize = 64;
  uint16_t largeSize = 1024;
};

// What the attempts at one size met.
struct LinkCheckSize {
  uint16_t size = 0;
  int attempts = 0;
  int answered = 0;  // sound answers
  int damaged = 0;   // answers that came damaged
  int silent = 0;    // attempts without an answer
  std::vector<double> answeredSeconds;  // each sound answer's round trip
};

struct LinkCheck {
  std::map<uint16_t, LinkCheckSize> sizes;
  // Round trips of the sound small answers, in seconds.
  double roundTripMin = 0, roundTripMedian = 0, roundTrip95 = 0;
  // From the two sizes' median round trips: the time a round trip takes
  // apart from its bytes (the controller's turnaround and the line's own
  // delays), and the bytes a second the line moves; nothing when they cannot tell.
  std::optional<double> turnaround;
  double byteRate = 0;
  uint32_t nominalByteRate = 0;      // the baud rate's, 10 bits a byte; 0 when not known
  double byteDamageRate = 0;         // the model's chance that a byte of an answer is damaged
  uint16_t bestSize = 0;
  double bestBytesPerSecond = 0;
  uint32_t journalBytes = 0;  // header and data
  double journalSeconds = 0;  // predicted at the best size
  double flashSeconds = 0;
  bool stopped = false;       // the run was stopped before its end
};

// The run, on the open link. A controller that does not answer the first
// request is a failure, as every read's first request is.
Outcome<LinkCheck> CheckLink(ProgramState& state, const LinkCheckLimits& limits = {});

}  // namespace ctlaccess
