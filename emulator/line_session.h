#pragma once
// Everything ctlemu does on its line, without the line itself: received bytes
// go through the line's delay, the modem (if any), the noise and the frame
// decoder to the controllers; their answers wait out the turnaround, meet the
// faults, and leave at the line rate after the line's delay.
// The caller moves bytes between the session and the device and tells it the
// time, so the session runs the same on a pty, a serial device, TCP or a test.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "emulator/controller.h"
#include "emulator/controller_content.h"
#include "emulator/fault_plan.h"
#include "emulator/hayes_modem.h"
#include "emulator/line_pacer.h"
#include "emulator/options.h"
#include "wire/bytes.h"
#include "wire/frame_codec.h"

namespace ctlemu {

class LineSession {
 public:
  using Clock = std::chrono::steady_clock;
  using Logger = std::function<void(std::string_view)>;

  // `content` must outlive the session.
  LineSession(const Options& options, const ControllerContent& content, Logger logger);

  // How many received bytes the line rate lets in at `now`.
  std::size_t receiveAllowance(Clock::time_point now, std::size_t wanted) const;
  void received(std::span<const std::uint8_t> bytes, Clock::time_point now);

  // Runs what is due by `now`: the frame gap, the modem's timers, answers
  // whose turnaround is over.
  void advance(Clock::time_point now);

  // The bytes the line rate lets out at `now`; report with sent() how many went.
  std::span<const std::uint8_t> sendable(Clock::time_point now) const;
  void sent(std::size_t count, Clock::time_point now);

  // When something next falls due after `now`; nothing while the session only
  // waits for bytes. Call after advance(now).
  std::optional<Clock::time_point> nextDeadline(Clock::time_point now) const;

  // The peer left the line: the modem hangs up; partial frames, pending
  // answers and unsent bytes are dropped.
  void peerGone();

  const wire::DropCounts& drops() const { return decoder_.drops(); }

 private:
  struct PendingAnswer {
    Clock::time_point due;
    wire::Bytes payload;
    wire::Bytes frame;  // damaged already when a fault asked for it
    bool damaged = false;
  };

  // Bytes on their way along a line with a delay, due at the far end.
  struct InFlight {
    Clock::time_point due;
    wire::Bytes bytes;
  };

  // Bytes as they reach this end of the line.
  void arrived(std::span<const std::uint8_t> bytes);
  void onRequest(std::span<const std::uint8_t> request);
  std::chrono::milliseconds turnaround() const;
  void queueForLine(std::span<const std::uint8_t> bytes);
  void log(std::string_view text) const;

  Options options_;
  Logger logger_;
  std::vector<Controller> controllers_;
  FaultPlan faults_;
  std::unique_ptr<HayesModem> modem_;
  wire::FrameDecoder decoder_;
  LinePacer receivePacer_;
  LinePacer sendPacer_;
  Clock::duration frameGap_;
  Clock::time_point lastReceived_{};
  Clock::time_point now_{};
  std::deque<PendingAnswer> answers_;
  std::uint64_t requestsServed_ = 0;
  std::deque<InFlight> inbound_;
  std::deque<InFlight> outbound_;
  wire::Bytes output_;
  std::size_t outputStart_ = 0;
};

}  // namespace ctlemu
