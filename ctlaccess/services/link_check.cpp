#include "ctlaccess/services/link_check.h"

#include <QElapsedTimer>
#include <algorithm>

#include "ctlaccess/core/link_panel.h"
#include "ctlaccess/core/portion_sizer.h"
#include "ctlaccess/services/flash_readout.h"
#include "link/zrvclnk_api.h"
#include "wire/frame_codec.h"
#include "wire/protocol.h"

namespace ctlaccess {
namespace {

AttemptOutcome outcomeOf(int32_t result) {
  switch (result) {
    case 0: return AttemptOutcome::Whole;
    case ZRV_ERR_TIMEOUT: return AttemptOutcome::Silent;
    case ZRV_ERR_CHECKSUM:
    case ZRV_ERR_WRONG_ADDRESS:
    case ZRV_ERR_NOISE:
    case ZRV_ERR_ANSWER_MISMATCH: return AttemptOutcome::Damaged;
    default: return AttemptOutcome::Failed;
  }
}

// Hears each attempt of one portion.
class PortionWatch final : public AttemptWatch {
 public:
  explicit PortionWatch(uint16_t size) { report_.size = size; }
  void attempted(const Attempt& attempt) override {
    report_.attempts.push_back({report_.size, outcomeOf(attempt.result), attempt.seconds});
  }
  PortionReport& report() { return report_; }

 private:
  PortionReport report_;
};

double quantile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

Outcome<LinkCheck> CheckLink(ProgramState& state, const LinkCheckLimits& limits) {
  const ExchangeScope exchange(state);
  if (!exchange.taken()) return busyFailure();
  RequestTransport& transport = state.transport();
  const auto journalBytes = transport.ReadAreaSize(wire::AreaJournalData, Operation::JournalDataSize, true);
  if (!journalBytes) return journalBytes.failure();

  const auto headerBytes = transport.ReadAreaSize(wire::AreaJournalHeader, Operation::JournalHeaderSize, true);
  if (!headerBytes) return headerBytes.failure();

  LinkCheck check;
  // A journal's read takes its header and its data.
  check.journalBytes = *headerBytes + *journalBytes;
  const uint32_t baud = state.link.Baud;
  check.nominalByteRate = baud / 10;
  AdaptivePortionSize model(PortionSizes, baud > 0 ? 10.0 / baud : 0.0);
  // An empty or short journal is read as far as it goes: at least one byte is asked.
  const auto sized = [&](uint16_t size) {
    return static_cast<uint16_t>(std::clamp<uint32_t>(*journalBytes, 1, size));
  };
  const std::array<uint16_t, 2> sizes = {sized(limits.smallSize), sized(limits.largeSize)};
  QElapsedTimer elapsed;
  elapsed.start();
  for (int round = 0; round < limits.portionsEachSize && !check.stopped; ++round) {
    if (static_cast<double>(elapsed.elapsed()) / 1000.0 >= limits.seconds) break;
    for (const uint16_t size : sizes) {
      // A stop clears Busy while the host's messages run, as between a
      // transfer's portions; a read that is answered does not look at it.
      transport.host().pending->letRun();
      if (state.link.Busy == 0) {
        check.stopped = true;
        break;
      }
      PortionWatch watch(size);
      const auto answer = transport.ReadAreaPortion(wire::AreaJournalData, size, 0, Operation::JournalData, false, &watch);
      PortionReport& report = watch.report();
      report.whole = answer.ok();
      LinkCheckSize& counted = check.sizes[size];
      counted.size = size;
      for (const AttemptReport& attempt : report.attempts) {
        ++counted.attempts;
        if (attempt.outcome == AttemptOutcome::Whole) {
          ++counted.answered;
          counted.answeredSeconds.push_back(attempt.seconds);
        } else if (attempt.outcome == AttemptOutcome::Damaged) {
          ++counted.damaged;
        } else if (attempt.outcome == AttemptOutcome::Silent) {
          ++counted.silent;
        }
      }
      model.portionRead(report);
      if (!answer) {
        const FailureClass kind = answer.failure().kind;
        if (kind == FailureClass::Stopped) {
          check.stopped = true;
          break;
        }
        // A line lost, or a controller that stopped answering at all, ends
        // the run: what came so far is what there is to tell.
        if (kind != FailureClass::NoAnswer && kind != FailureClass::Damaged) return answer.failure();
        if (counted.answered == 0 && round > 0) return answer.failure();
      }
    }
  }
  const LinkCheckSize& small = check.sizes[sizes[0]];
  const LinkCheckSize& large = check.sizes[sizes[1]];
  check.roundTripMin = quantile(small.answeredSeconds, 0);
  check.roundTripMedian = quantile(small.answeredSeconds, 0.5);
  check.roundTrip95 = quantile(small.answeredSeconds, 0.95);
  // A round trip is the turnaround and the bytes on the line at the line's
  // rate: the two sizes give both, whatever rate the line really holds.
  const auto lineBytes = [](uint16_t size) {
    return static_cast<double>(wire::kPortionRequestLength + wire::kPortionDataOffset + size + 2 * wire::kFrameOverhead);
  };
  const double smallSeconds = quantile(small.answeredSeconds, 0.5);
  const double largeSeconds = quantile(large.answeredSeconds, 0.5);
  if (sizes[1] > sizes[0] && largeSeconds > smallSeconds && smallSeconds > 0) {
    check.byteRate = (lineBytes(sizes[1]) - lineBytes(sizes[0])) / (largeSeconds - smallSeconds);
    check.turnaround = std::max(0.0, smallSeconds - lineBytes(sizes[0]) / check.byteRate);
  } else if (sizes[1] > sizes[0] && smallSeconds > 0) {
    // The large answers came no later than the small ones: the bytes take no
    // time the clock can tell (a fast device server, a line without pacing),
    // so the round trip is all turnaround; the byte rate stays unknown.
    check.turnaround = smallSeconds;
  }
  check.byteDamageRate = model.byteDamageRate();
  for (const uint16_t size : PortionSizes) {
    const double goodput = model.expectedGoodput(size);
    if (goodput > check.bestBytesPerSecond) {
      check.bestBytesPerSecond = goodput;
      check.bestSize = size;
    }
  }
  if (check.bestBytesPerSecond > 0) {
    check.journalSeconds = static_cast<double>(check.journalBytes) / check.bestBytesPerSecond;
    check.flashSeconds = static_cast<double>(StandardFlashSize) / check.bestBytesPerSecond;
  }
  return check;
}

}  // namespace ctlaccess
