/*
 * Reads areas of the controller in portions and wraps that loop in the complete transfer sequence.
 * RunTransfer takes the link, gets the sizes, asks the sink what it already holds and opens it;
 * readPhases then runs the portion loop for each phase and passes whole portions to the sink. The
 * sizer chooses the size of each request, may shrink it between attempts, and is told how it went.
 * Clearing the shared Busy flag stops the loop before its next portion. Failures come back as
 * outcomes, and a scope guard ends the sink, the exchange and the panel.
 */
#include "ctlaccess/transfer/transfer.h"

#include <algorithm>

#include "platform/ticks.h"
#include "wire/payloads.h"

namespace ctlaccess {

QString FormatElapsed(uint32_t milliseconds) {
  const uint32_t seconds = milliseconds / 1000;
  const uint32_t hours = seconds / 3600;
  const uint32_t rest = seconds % 3600;
  const uint32_t minutes = rest / 60;
  const uint32_t secs = rest % 60;
  // The width of 2 is a minimum, so 100 hours or more are printed in full.
  auto two = [](uint32_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  if (hours != 0) return two(hours) + u':' + two(minutes) + u':' + two(secs);
  if (minutes != 0) return two(minutes) + u':' + two(secs);
  return two(secs);
}

namespace {

// The sizer is told damaged and missing answers apart; every other nonzero result is plain Failed.
AttemptOutcome outcomeOf(int32_t result) {
  if (result == 0) return AttemptOutcome::Whole;
  switch (FailureClassOf(result)) {
    case FailureClass::Damaged: return AttemptOutcome::Damaged;
    case FailureClass::NoAnswer: return AttemptOutcome::Silent;
    default: return AttemptOutcome::Failed;
  }
}

// The attempts of one portion, for its sizer, which may have a portion whose
// answers keep coming damaged asked again for less.
class PortionAttempts final : public AttemptWatch {
 public:
  PortionAttempts(LinkContext& context, PortionSizer& sizer, uint16_t area, uint32_t offset, uint16_t count)
      : context_(context), sizer_(sizer), area_(area), offset_(offset), count_(count) {}

  void attempted(const Attempt& attempt) override {
    // The count stored is the one this attempt asked for, so an attempt has to be logged before
    // nextFrame lowers it.
    attempts_.push_back({count_, outcomeOf(attempt.result), attempt.seconds});
  }
  uint16_t nextFrame(uint16_t frameLength) override {
    const uint16_t smaller = sizer_.retrySize(count_, attempts_);
    // The count may only shrink, since the first one was already cut to the bytes left in the
    // area. With 1024 asked, an answer of 512 rebuilds the request, while 0, 1024 or more repeats
    // the frame as it is.
    if (smaller == 0 || smaller >= count_) return frameLength;
    count_ = smaller;
    // The new request goes into the same buffer for the same offset; only its count and frame
    // length differ.
    return wire::buildPortionRequest(context_.Request, context_.NetNumber, area_, count_, offset_);
  }

  // The count the last attempt asked for.
  uint16_t count() const { return count_; }
  // Moves the list out, so it is for use once the portion's attempts are over.
  std::vector<AttemptReport> takeAttempts() { return std::move(attempts_); }

 private:
  LinkContext& context_;
  PortionSizer& sizer_;
  uint16_t area_;
  uint32_t offset_;
  uint16_t count_;
  std::vector<AttemptReport> attempts_;
};

}  // namespace

Outcome<uint32_t> ReadAreaPortions(RequestTransport& transport, uint16_t area, uint32_t byteCount, PortionSizer& sizer,
                                   Operation operation, const PortionHooks& hooks, uint32_t from) {
  LinkContext& context = transport.context();
  // An offset in the area, not a count of bytes read here. If it starts at or beyond the end, no
  // request is made.
  uint32_t done = from;
  for (int index = 0; context.Busy != 0 && done < byteCount; ++index) {
    transport.host().pending->letRun();
    hooks.beforePortion(index);
    const uint16_t chosen = sizer.nextPortionSize();
    // The last portion is cut to what is left. The result never exceeds the chosen 16-bit size, so
    // the cast loses nothing.
    const auto length = static_cast<uint16_t>(std::min<uint32_t>(chosen, byteCount - done));
    PortionAttempts attempts(context, sizer, area, done, length);
    const auto portion = transport.ReadAreaPortion(area, length, done, operation, true, &attempts);
    // Measured against the count of the last attempt, not `length`: a portion shrunk from 1024 to
    // 512 that brings 512 bytes is whole, and the loop goes on from there.
    const bool whole = portion && portion->size() == attempts.count();
    // Told before any failure returns, so the sizer learns from failed portions too.
    sizer.portionRead({chosen, attempts.takeAttempts(), whole});
    const uint32_t offset = done;
    if (portion) done += static_cast<uint32_t>(portion->size());
    hooks.afterRequest(done);
    if (!portion) return portion.failure();
    if (!whole) {
      Failure failure(FailureClass::ShortAnswer);
      failure.operation = operation;
      failure.port = context.Port;
      failure.received = static_cast<uint32_t>(portion->size());
      failure.expected = attempts.count();
      failure.offset = offset;
      return failure;
    }
    hooks.takePortion(*portion);
  }
  // A stop during the last portion also ends here, even though every byte has arrived.
  if (context.Busy == 0) return transport.FailureOf(ErrStopped, operation);
  return done;
}

PortionSizer& TransferPortionSizer(ProgramState& state, FixedPortionSize& panelSize) {
  // The result may refer to the caller's `panelSize`, which must then live as long as the sizer is
  // used.
  if (state.portionSizer() != nullptr) return *state.portionSizer();
  panelSize = FixedPortionSize(state.linkSettings.PortionSize);
  return panelSize;
}

namespace {

Outcome<uint64_t> readPhases(ProgramState& state, TransferJob& job, TransferSink& sink, uint32_t start, uint64_t held) {
  TransferView& view = state.transferView();
  FixedPortionSize panelSize(state.linkSettings.PortionSize);
  PortionSizer& sizer = TransferPortionSizer(state, panelSize);
  const uint16_t portionSize = sizer.nextPortionSize();
  uint64_t total = 0;
  for (const TransferPhase& phase : job.phases) total += phase.byteCount;
  // The bar counts the portions this transfer asks for, of the size it starts with.
  const uint64_t left = total - std::min(held, total);
  // Rounded up: 2000 bytes left in portions of 1024 give 2. The lower bound keeps a usable bar
  // when nothing is left, the upper one keeps the cast to int in range.
  const auto portions = static_cast<int>(std::clamp<uint64_t>((left + portionSize - 1) / portionSize, 1, INT32_MAX));
  view.setBarPosition(0);
  view.setBarMaximum(portions);
  view.setPanelVisible(true);

  // A failed write is told at once by the sink; the rest is still read, and
  // nothing is kept.
  std::optional<Failure> writeFailure;
  uint64_t read = 0;
  view.showBytes(std::min(held, total), total);
  // `read` is the total of the phases before this one, held bytes included. With 2000 held and
  // phases of 1500 and 1200, the first starts at 1500 and asks nothing, and the second starts at
  // 2000 - 1500 = 500.
  for (const TransferPhase& phase : job.phases) {
    // Where this phase goes on: after what the sink holds of it.
    const auto from = static_cast<uint32_t>(std::min<uint64_t>(phase.byteCount, held - std::min(held, read)));
    PortionHooks hooks;
    hooks.takePortion = [&](std::span<const uint8_t> data) {
      if (writeFailure) return;
      const auto written = sink.write(data);
      if (!written) writeFailure = written.failure();
    };
    hooks.afterRequest = [&](uint32_t done) {
      view.showBytes(read + done, total);
      view.setInfoText(phase.statusText(done));
      // Unsigned subtraction stays right when the tick counter wraps around during the transfer.
      view.setTimeText(FormatElapsed(platform::tickCount() - start));
      view.stepBar();
    };
    const auto phaseRead =
        ReadAreaPortions(state.transport(), phase.area, phase.byteCount, sizer, phase.operation, hooks, from);
    if (!phaseRead) return phaseRead.failure();
    read += *phaseRead;
  }
  if (writeFailure) return *writeFailure;
  return read;
}

}  // namespace

Outcome<TransferDone> RunTransfer(ProgramState& state, TransferJob& job, TransferSink& sink) {
  LinkContext& context = state.link;
  TransferView& view = state.transferView();
  ExchangeScope exchange(state);
  // Leaves before the guard below exists, so a refused call does not end the sink or hide the
  // panel of the transfer under way.
  if (!exchange.taken()) return busyFailure();
  // Runs before the exchange's end clears Busy; the panel is refreshed as the
  // transfer leaves, so it shows Busy cleared.
  struct EndOfTransfer {
    ProgramState& state;
    TransferSink& sink;
    ExchangeScope& exchange;
    // Runs on every way out from here on, so sink.end() is also called when begin() failed or was
    // never reached.
    ~EndOfTransfer() {
      sink.end();
      exchange.end();
      state.transferView().setPanelVisible(false);
      state.view().refreshLinkPanel();
    }
  } end{state, sink, exchange};

  view.setInfoText(QStringLiteral(" "));
  view.setTimeText(QStringLiteral(" "));
  view.setBarPosition(0);
  view.setPanelVisible(true);
  state.view().refreshLinkPanel();
  const uint32_t start = platform::tickCount();

  const auto sizes = job.requestSizes(job.phases);
  if (!sizes) return sizes.failure();
  // Busy may have been cleared during the size requests; this is tested before the sink is asked
  // or opened.
  if (context.Busy == 0) return state.transport().FailureOf(ErrStopped, Operation::None);
  const auto held = sink.resumeFrom(job.phases);
  if (!held) return held.failure();
  const auto opened = sink.begin();
  if (!opened) return opened.failure();
  const auto read = readPhases(state, job, sink, start, *held);
  if (!read) return read.failure();
  view.setInfoText(job.finalStatusText(job.phases));
  const auto kept = sink.keep();
  if (!kept) return kept.failure();
  return TransferDone{*read, *kept};
}

}  // namespace ctlaccess
