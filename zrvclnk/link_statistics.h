#pragma once
// What happened on one port, counted per reason, so a bad line can be told
// from a wrong setting: many time-outs with no noise point at the wrong
// device, baud rate or network number; checksum errors and noise bytes point
// at the line itself; wrong-address answers at a second controller with the
// same line and a slow one that answers late.
#include <chrono>
#include <cstdint>

#include "zrvclnk/deadline.h"

namespace zrvclnk {

struct LinkStatistics {
  std::uint64_t requests = 0;        // frames sent
  std::uint64_t answers = 0;         // exchanges that ended with the controller's answer
  std::uint64_t retries = 0;         // requests that repeat the frame sent before them
  std::uint64_t timeouts = 0;        // no complete answer before the deadline
  std::uint64_t checksumErrors = 0;  // frames dropped for a wrong checksum
  std::uint64_t wrongAddress = 0;    // answers from another network number or to another function
  std::uint64_t noiseBytes = 0;      // bytes between frames that belonged to none
  std::uint64_t badHeaders = 0;      // start bytes with an impossible frame header: noise
  std::uint64_t cutFrames = 0;       // frames the line fell silent in: a stalled peer or a cut line
  std::uint64_t refusals = 0;        // error answers of the controller
  std::uint64_t oversized = 0;       // answers larger than the caller's buffer
  std::uint64_t lineErrors = 0;      // device errors and cut lines
  std::uint64_t bytesSent = 0;       // on the wire, framing included
  std::uint64_t bytesReceived = 0;
  std::uint64_t payloadBytes = 0;    // answer frames handed to the caller
  Clock::duration lastRoundTrip{};
  Clock::duration totalRoundTrip{};  // of the answered exchanges
  // The link's learnt timing, from the end of the request on the wire: when
  // the last clean answer began, and how long the last exchange let its
  // answer take to begin and a frame pause before giving up.
  Clock::duration lastTurnaround{};
  Clock::duration answerWait{};
  Clock::duration frameGap{};

  Clock::duration averageRoundTrip() const;
  // Answer bytes handed to the caller per second of answered exchanges.
  double payloadRate() const;
};

}  // namespace zrvclnk
