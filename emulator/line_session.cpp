/*
 * Simulates the controllers' end of the line without touching a device: the caller feeds in bytes
 * and times and takes out what may be sent. Received bytes pass an optional delay, an optional
 * modem and the fault rolls, then reach the frame decoder, whose callback onRequest queues an
 * answer with a due time. advance moves due answers on to the output, through the same optional
 * delay, and sendable shows as much of it as the baud rate allows. The caller must report what it
 * wrote with sent. These steps share now_, so it is set before bytes are handled.
 */
#include "emulator/line_session.h"

#include <algorithm>

#include "wire/hex.h"

namespace ctlemu {
namespace {

// Silence that ends an unfinished frame: ten character times, but at least 100 ms. At 300 baud a
// character takes 33.3 ms and the gap is 333 ms; at 9600 ten characters take 10.4 ms, so the
// minimum holds.
constexpr std::chrono::milliseconds kMinFrameGap{100};
constexpr int kFrameGapCharacters = 10;
// The rate a modem reports when the line itself is not paced.
constexpr std::uint32_t kUnpacedConnectRate = 9600;

}  // namespace

// The callbacks hold `this`, so the session must stay at one address, and frameGap_ reads
// receivePacer_, which must therefore be declared before it.
LineSession::LineSession(const Options& options, const ControllerContent& content, Logger logger)
    : options_(options),
      logger_(std::move(logger)),
      faults_(options.faults, options.seed),
      decoder_([this](std::span<const std::uint8_t> payload) { onRequest(payload); }),
      receivePacer_(options.baud),
      sendPacer_(options.baud),
      frameGap_(std::max<Clock::duration>(kMinFrameGap, kFrameGapCharacters * receivePacer_.characterTime())) {
  for (std::uint8_t net : options.netNumbers) controllers_.emplace_back(net, content);
  if (options.modem.enabled) {
    modem_ = std::make_unique<HayesModem>(options.modem, options.baud == 0 ? kUnpacedConnectRate : options.baud,
                                          [this](std::string_view text) { log(text); });
  }
}

std::size_t LineSession::receiveAllowance(Clock::time_point now, std::size_t wanted) const {
  return receivePacer_.allowance(now, wanted);
}

void LineSession::received(std::span<const std::uint8_t> bytes, Clock::time_point now) {
  now_ = now;
  receivePacer_.passed(now, bytes.size());
  if (options_.lineDelay > Clock::duration::zero()) {
    inbound_.push_back({now + options_.lineDelay, wire::Bytes(bytes.begin(), bytes.end())});
    return;
  }
  arrived(bytes);
}

void LineSession::arrived(std::span<const std::uint8_t> bytes) {
  lastReceived_ = now_;
  wire::Bytes passed(bytes.begin(), bytes.end());
  if (modem_) {
    passed = modem_->fromLine(bytes, now_);
    const std::string text = modem_->takeOutput();
    queueForLine(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // The noise of the controllers' line, past the modem.
  if (const std::size_t flipped = faults_.flipsReceived(passed); flipped > 0) {
    log("   (" + std::to_string(flipped) + " received bytes with a bit flipped on purpose)");
  }
  decoder_.feed(passed);
}

void LineSession::advance(Clock::time_point now) {
  while (!inbound_.empty() && inbound_.front().due <= now) {
    const InFlight bytes = std::move(inbound_.front());
    inbound_.pop_front();
    // Bytes are handled at the time they were due, not when the caller woke. If they were due at
    // 200 ms and advance runs at 215, an answer with 50 ms turnaround is due at 250, not 265.
    now_ = bytes.due;
    arrived(bytes.bytes);
  }
  now_ = now;
  if (decoder_.inFrame() && now - lastReceived_ >= frameGap_) {
    log("frame given up: the line fell silent");
    decoder_.lineIdle();
  }
  if (modem_) {
    // Runs before the answers, so that a call connecting in this pass can already carry them.
    modem_->advance(now);
    const std::string text = modem_->takeOutput();
    queueForLine(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  // Only the front is looked at, so answers leave in request order even when a later one has an
  // earlier due time after the turnaround changes.
  while (!answers_.empty() && answers_.front().due <= now) {
    const PendingAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    if (modem_ && !modem_->online()) {
      log("answer not sent: the modem is not connected");
      continue;
    }
    log("-> " + wire::toHex(answer.payload));
    if (answer.damaged) log("   (bytes of this frame damaged on purpose)");
    queueForLine(answer.frame);
  }
  while (!outbound_.empty() && outbound_.front().due <= now) {
    output_.insert(output_.end(), outbound_.front().bytes.begin(), outbound_.front().bytes.end());
    outbound_.pop_front();
  }
}

std::span<const std::uint8_t> LineSession::sendable(Clock::time_point now) const {
  const std::size_t waiting = output_.size() - outputStart_;
  // The span points into output_, so use it before the next call that adds to or clears it.
  return std::span(output_).subspan(outputStart_, sendPacer_.allowance(now, waiting));
}

void LineSession::sent(std::size_t count, Clock::time_point now) {
  sendPacer_.passed(now, count);
  outputStart_ += count;
  if (outputStart_ == output_.size()) {
    output_.clear();
    outputStart_ = 0;
  }
}

std::optional<LineSession::Clock::time_point> LineSession::nextDeadline(Clock::time_point now) const {
  std::optional<Clock::time_point> next;
  const auto consider = [&](Clock::time_point t) { next = next ? std::min(*next, t) : t; };
  // A pacer slot already passed is not a deadline: the line is free then, and
  // the caller waits for the device instead.
  if (outputStart_ < output_.size() && sendPacer_.nextSlot() > now) consider(sendPacer_.nextSlot());
  if (receivePacer_.nextSlot() > now) consider(receivePacer_.nextSlot());
  if (decoder_.inFrame()) consider(lastReceived_ + frameGap_);
  if (!answers_.empty()) consider(answers_.front().due);
  if (!inbound_.empty()) consider(inbound_.front().due);
  if (!outbound_.empty()) consider(outbound_.front().due);
  if (modem_) {
    if (const auto modemDeadline = modem_->deadline()) consider(*modemDeadline);
  }
  return next;
}

// requestsServed_ is kept, so a turnaround change counts requests across connections.
void LineSession::peerGone() {
  if (modem_) modem_->hangUp();
  if (decoder_.inFrame()) log("frame given up: the peer left");
  decoder_.reset();
  answers_.clear();
  inbound_.clear();
  outbound_.clear();
  output_.clear();
  outputStart_ = 0;
}

void LineSession::onRequest(std::span<const std::uint8_t> request) {
  if (faults_.damagesRequest()) {
    log("<- " + wire::toHex(request) + "   (request damaged on purpose: not answered)");
    return;
  }
  const std::uint8_t net = request[wire::kNetworkOffset];
  const auto controller = std::find_if(controllers_.begin(), controllers_.end(),
                                       [net](const Controller& c) { return c.netNumber() == net; });
  if (controller == controllers_.end()) {
    log("<- " + wire::toHex(request) + "   (no controller " + std::to_string(net) + " here)");
    return;
  }
  log("<- " + wire::toHex(request));
  // Counted before the faults below, so silent and dropped requests also bring the turnaround
  // change nearer.
  ++requestsServed_;
  if (faults_.silences(request)) {
    log("   (silent object: no answer)");
    return;
  }
  if (faults_.dropsAnswer()) {
    log("   (answer dropped on purpose)");
    return;
  }
  wire::Bytes answer = controller->answer(request, std::chrono::system_clock::now());
  if (faults_.shortens(answer)) log("   (answer one byte short on purpose)");
  if (const auto how = faults_.misanswers(request, answer)) log("   (wrong answer on purpose: " + std::string(*how) + ")");
  if (faults_.readdresses(answer)) log("   (answer under another network number on purpose)");
  // Every roll for a request is made as it arrives, so the faults follow the
  // requests whatever the timing.
  wire::Bytes frame = wire::encodeFrame(answer);
  // Comes after encoding, so it hits the frame itself; the earlier faults changed the payload,
  // which was then encoded as a whole frame.
  const bool damaged = faults_.corrupts(frame);
  answers_.push_back({now_ + turnaround(), std::move(answer), std::move(frame), damaged});
}

std::chrono::milliseconds LineSession::turnaround() const {
  const std::optional<TurnaroundChange>& change = options_.turnaroundChange;
  // With afterRequests at 3, requests one to three keep the usual turnaround and the fourth gets
  // the new one, since the count already includes the current request.
  return change && requestsServed_ > change->afterRequests ? change->turnaround : options_.turnaround;
}

void LineSession::queueForLine(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (options_.lineDelay > Clock::duration::zero()) {
    outbound_.push_back({now_ + options_.lineDelay, wire::Bytes(bytes.begin(), bytes.end())});
    return;
  }
  output_.insert(output_.end(), bytes.begin(), bytes.end());
}

void LineSession::log(std::string_view text) const {
  if (options_.log) logger_(text);
}

}  // namespace ctlemu
