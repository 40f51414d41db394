#include "zrvclnk/modem_transport.h"

#include <algorithm>
#include <array>

#include "zrvclnk/serial_transport.h"

namespace zrvclnk {
namespace {

constexpr Duration kCommandWait{3000};
constexpr Duration kDtrHold{500};
constexpr std::size_t kMaxReplyLine = 256;
constexpr std::string_view kCarrierLost = "\r\nNO CARRIER\r\n";

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(),
                         [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
  return text;
}

}  // namespace

ModemTransport::ModemTransport(std::unique_ptr<Transport> line, SerialTransport* dtrLine, const PortSettings& settings,
                               std::string dialString, EventPump& pump)
    : line_(std::move(line)), dtrLine_(dtrLine), settings_(settings), dial_(std::move(dialString)), pump_(pump) {}

ModemTransport::~ModemTransport() { close(); }

LinkError ModemTransport::open(const Deadline& deadline) {
  close();
  time_ = &deadline.time();
  if (const LinkError error = line_->open(deadline); error != LinkError::None) return error;
  replyText_.clear();
  dataTail_.clear();
  carrierLost_ = false;

  LinkError error = command(settings_.modemInit.toStdString() + "\r", Reply::Ok, kCommandWait);
  if (error == LinkError::None) {
    const Deadline dialDeadline(*time_, settings_.connectTimeout);
    line_->flushInput();
    error = line_->writeAll(bytesOf("ATD" + dial_ + "\r"), dialDeadline);
    if (error == LinkError::None) {
      switch (waitForReply(dialDeadline)) {
        case Reply::Connect:
          connected_ = true;
          line_->flushInput();
          return LinkError::None;
        case Reply::Busy:
          error = LinkError::ModemBusy;
          break;
        case Reply::NoCarrier:
          error = LinkError::ModemNoCarrier;
          break;
        case Reply::NoDialtone:
          error = LinkError::ModemNoDialtone;
          break;
        case Reply::NoAnswer:
          error = LinkError::ModemNoAnswer;
          break;
        case Reply::Error:
          error = LinkError::ModemError;
          break;
        case Reply::LineFailed:
          error = LinkError::LineCut;
          break;
        case Reply::Ok:
        case Reply::None:
          // Any character aborts dialling; then the modem must be back on hook.
          error = LinkError::ModemConnectTimeout;
          (void)line_->writeAll(bytesOf("\r"), Deadline(*time_, kCommandWait));
          // Given up by the host: the aborted dial left the modem on hook,
          // and the host is not kept waiting for a hang-up besides.
          if (!time_->cancelled()) hangUp();
          break;
      }
    }
  }
  line_->close();
  return error;
}

LinkError ModemTransport::command(const std::string& text, Reply expected, Duration wait) {
  line_->flushInput();
  const Deadline deadline(*time_, wait);
  if (const LinkError error = line_->writeAll(bytesOf(text), deadline); error != LinkError::None) return error;
  const Reply reply = waitForReply(deadline);
  if (reply == expected) return LinkError::None;
  if (reply == Reply::LineFailed) return LinkError::LineCut;
  return reply == Reply::None ? LinkError::ModemSilent : LinkError::ModemError;
}

ModemTransport::Reply ModemTransport::waitForReply(const Deadline& deadline) {
  std::array<std::uint8_t, 128> buffer{};
  for (;;) {
    const ReadResult read = readPumping(*line_, buffer, deadline, pump_);
    if (read.error != LinkError::None) return Reply::LineFailed;
    if (read.count == 0) return Reply::None;
    for (std::size_t i = 0; i < read.count; ++i) {
      const char c = static_cast<char>(buffer[i]);
      if (c != '\r' && c != '\n') {
        if (replyText_.size() < kMaxReplyLine) replyText_.push_back(c);
        continue;
      }
      const std::string line = upper(std::exchange(replyText_, {}));
      if (line == "OK") return Reply::Ok;
      if (line.starts_with("CONNECT")) return Reply::Connect;
      if (line == "BUSY") return Reply::Busy;
      if (line == "NO CARRIER") return Reply::NoCarrier;
      if (line == "NO DIALTONE" || line == "NO DIAL TONE") return Reply::NoDialtone;
      if (line == "NO ANSWER") return Reply::NoAnswer;
      if (line == "ERROR") return Reply::Error;
      // Echo of our command, RING, an empty line: not a result.
    }
    // A modem that keeps talking without a result is silent all the same.
    if (deadline.expired()) return Reply::None;
  }
}

void ModemTransport::quietFor(Duration time) {
  const Deadline deadline(*time_, time);
  std::array<std::uint8_t, 128> buffer{};
  while (!deadline.expired()) {
    if (readPumping(*line_, buffer, deadline, pump_).error != LinkError::None) return;
  }
}

void ModemTransport::hangUp() {
  // A real serial port: a modem set to hang up on DTR loss (&D2) does so at once.
  if (dtrLine_ != nullptr && dtrLine_->setDtr(false)) {
    quietFor(kDtrHold);
    dtrLine_->setDtr(true);
  }
  // Without modem lines, or a modem that ignores DTR: escape to command mode
  // with the guard time of silence on both sides, then hang up.
  quietFor(settings_.modemGuardTime);
  if (line_->writeAll(bytesOf("+++"), Deadline(*time_, kCommandWait)) != LinkError::None) return;
  replyText_.clear();
  (void)waitForReply(Deadline(*time_, settings_.modemGuardTime + kCommandWait));
  (void)command("ATH\r", Reply::Ok, kCommandWait);
}

void ModemTransport::close() {
  if (connected_ && !carrierLost_ && line_->isConnected()) hangUp();
  connected_ = false;
  line_->close();
}

LinkError ModemTransport::writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) {
  if (!connected_) return LinkError::NotOpen;
  if (carrierLost_) return LinkError::LineCut;
  return line_->writeAll(bytes, deadline);
}

ReadResult ModemTransport::readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) {
  if (!connected_) return {LinkError::NotOpen, 0};
  if (carrierLost_) return {LinkError::LineCut, 0};
  const ReadResult read = line_->readSome(buffer, deadline);
  if (read.count > 0) watchForCarrierLoss(buffer.first(read.count));
  return read;
}

void ModemTransport::watchForCarrierLoss(std::span<const std::uint8_t> bytes) {
  // The modem reports a lost connection in the data stream; its text never
  // starts a frame, so the frame decoder passes over it as noise.
  dataTail_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (dataTail_.find(kCarrierLost) != std::string::npos) carrierLost_ = true;
  if (dataTail_.size() > kCarrierLost.size()) dataTail_.erase(0, dataTail_.size() - kCarrierLost.size());
}

}  // namespace zrvclnk
