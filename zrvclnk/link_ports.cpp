/*
 * Opens, uses and closes one link per port index, building each transport from the port's settings
 * and telephone number. Calls can nest, because waiting on a line runs the host's events: a single
 * flag for all ports turns away a second open or request, while a close gets through by cancelling
 * the opening clock or taking the transport out of its entry. A port counts as open only once its
 * transport has been stored, which happens after a successful open.
 */
#include "zrvclnk/link_ports.h"

#include <algorithm>
#include <cstring>

#include "zrvclnk/modem_transport.h"
#include "zrvclnk/phone_number.h"
#include "zrvclnk/request_exchange.h"
#include "zrvclnk/serial_transport.h"
#include "zrvclnk/tcp_transport.h"

namespace zrvclnk {
namespace {

constexpr Duration kTcpConnectTimeout{10000};
// Longer numbers are refused at open anyway; this only bounds what is kept.
constexpr std::size_t kMaxStoredPhone = 256;

// Holds the busy flag for the length of a scope, so each way out of a waiting call clears it. It
// does not count nesting: callers must test the flag before making one, or the inner one would
// clear it for the outer.
class WaitingCall {
 public:
  explicit WaitingCall(bool& flag) : flag_(flag) { flag_ = true; }
  ~WaitingCall() { flag_ = false; }
  WaitingCall(const WaitingCall&) = delete;
  WaitingCall& operator=(const WaitingCall&) = delete;

 private:
  bool& flag_;
};

}  // namespace

LinkPorts& LinkPorts::instance() {
  static LinkPorts ports;
  return ports;
}

// Builds the line first and wraps it in a modem only when there is something to dial, so a modem
// can sit behind a serial port or a device server alike.
std::unique_ptr<Transport> LinkPorts::makeTransport(const PortSettings& settings, const std::string& dial) {
  SerialTransport* serial = nullptr;
  std::unique_ptr<Transport> line;
  if (settings.kind == LinkKind::Tcp) {
    line = std::make_unique<TcpTransport>(settings.host, settings.tcpPort, pump_);
  } else {
    auto device = std::make_unique<SerialTransport>(settings);
    // Still points to the same object after the move below, which hands over ownership only; it
    // stays null for a Tcp line.
    serial = device.get();
    line = std::move(device);
  }
  if (dial.empty()) return line;
  return std::make_unique<ModemTransport>(std::move(line), serial, settings, dial, pump_);
}

std::int32_t LinkPorts::open(int port) {
  if (!isPortIndex(port)) return toCode(LinkError::PortIndex);
  // One flag serves all ports: while a request waits on port 3, opening port 4 is Busy too.
  if (waiting_) return toCode(LinkError::Busy);
  Port& entry = at(port);
  // Opening a connected port again changes nothing; a link that has dropped is closed and built
  // anew.
  if (entry.transport && entry.transport->isConnected()) return port;
  (void)close(port);

  std::string dial;
  if (!isDirectLine(entry.phone)) {
    const auto checked = dialString(entry.phone);
    if (!checked) return toCode(LinkError::BadPhone);
    dial = *checked;
  }
  const PortSettings settings = effectiveSettings(port);
  openTrace(port);
  std::shared_ptr<Transport> transport = makeTransport(settings, dial);
  const Duration wait = settings.kind == LinkKind::Tcp ? kTcpConnectTimeout : settings.connectTimeout;
  const WaitingCall call(waiting_);
  entry.time.restart();
  entry.opening = true;
  // One deadline spans the whole open, dialling included. Events may run in here, so a nested
  // close can cancel the clock.
  LinkError error = transport->open(Deadline(entry.time, wait));
  entry.opening = false;
  if (entry.time.cancelled()) {
    // Closed while it opened: whatever the line came to, it is given up.
    if (error == LinkError::None) transport->close();
    entry.time.restart();
    return toCode(LinkError::NotOpen);
  }
  if (error != LinkError::None) {
    ++entry.statistics.lineErrors;
    // Remembered for the error text, which names the group the user has to join; the latest
    // refusal replaces the one before.
    if (error == LinkError::Permission && settings.kind == LinkKind::Serial) {
      accessGroup_ = accessGroupOf(settings.device);
    }
    return toCode(error);
  }
  // Filled in only now, so a failed open leaves the port closed. The last request and the learnt
  // timing belonged to the previous link and must not carry over.
  entry.transport = std::move(transport);
  entry.settings = settings;
  entry.lastRequest.clear();
  entry.learnt = AnswerTiming{};
  return port;
}

void LinkPorts::openTrace(int port) {
  Port& entry = at(port);
  // A later open keeps writing to the same trace.
  if (entry.trace) return;
  const auto path = linklib::traceFile(port);
  if (!path) return;
  // A file that exists or is a link is never written: the run goes on without
  // a trace, and the program that asked for it finds none made.
  auto trace = std::make_unique<linklib::TraceWriter>();
  if (trace->open(*path)) entry.trace = std::move(trace);
}

// Closing a port that is already closed does nothing and succeeds.
LinkError LinkPorts::close(int port) {
  if (!isPortIndex(port)) return LinkError::PortIndex;
  // Taken out of the entry first: closing a modem link waits, and a call
  // that comes in meanwhile must find the port closed.
  if (at(port).opening) at(port).time.cancel();
  const std::shared_ptr<Transport> transport = std::move(at(port).transport);
  if (transport) transport->close();
  return LinkError::None;
}

bool LinkPorts::isOpen(int port) const { return isPortIndex(port) && at(port).transport != nullptr; }

LinkError LinkPorts::request(int port, const std::uint8_t* request, std::uint16_t requestLength,
                             std::uint8_t* response, std::uint16_t responseCapacity, std::uint16_t* responseLength) {
  // Zeroed before any check, so a refused call does not leave an old length behind.
  if (responseLength != nullptr) *responseLength = 0;
  if (!isPortIndex(port)) return LinkError::PortIndex;
  if (request == nullptr || response == nullptr || responseLength == nullptr) return LinkError::BadArgument;
  if (requestLength < kMinRequest || requestLength > kMaxRequest) return LinkError::RequestLength;
  if (waiting_) return LinkError::Busy;
  Port& entry = at(port);
  if (!entry.transport) return LinkError::NotOpen;

  const std::span<const std::uint8_t> frame(request, requestLength);
  // Counted by content alone: the same bytes twice in a row are a retry, whatever became of the
  // first.
  if (std::ranges::equal(frame, entry.lastRequest)) ++entry.statistics.retries;
  entry.lastRequest.assign(frame.begin(), frame.end());

  // A second owner: a close from a nested event empties the entry, and the transport must outlive
  // the exchange still using it.
  const std::shared_ptr<Transport> transport = entry.transport;
  const WaitingCall call(waiting_);
  ExchangeLink link{*transport,       lineTiming(entry.settings, transport->frameGapFloor()), pump_, steadyTime(),
                    entry.statistics, entry.traffic, entry.learnt, entry.trace.get()};
  return exchange(link, frame, std::span(response, responseCapacity), *responseLength);
}

LinkError LinkPorts::setPhone(int port, const char* phone) {
  if (!isPortIndex(port)) return LinkError::PortIndex;
  // Reads 256 characters at most, so a longer number is cut there; null means no number.
  const std::string number = phone == nullptr ? std::string() : std::string(phone, strnlen(phone, kMaxStoredPhone));
  at(port).phone = number;
  // A bad number is reported here but stays stored, so the next open fails with BadPhone until it
  // is replaced.
  return isDirectLine(number) || dialString(number) ? LinkError::None : LinkError::BadPhone;
}

// An open port reports the settings it was opened with, even if the configuration has changed
// since; a closed one reports those in effect now.
std::uint32_t LinkPorts::paramBaud(int port) const {
  if (!isPortIndex(port)) return 0;
  return at(port).transport ? at(port).settings.baud : effectiveSettings(port).baud;
}

std::uint32_t LinkPorts::lineRate(int port) const {
  if (!isPortIndex(port)) return 0;
  const PortSettings settings = at(port).transport ? at(port).settings : effectiveSettings(port);
  // A given rate wins for every kind of link. Without one, a serial device at 9600 reports 9600,
  // while a Tcp link with the same setting reports 0.
  if (settings.baudGiven) return settings.baud;
  return settings.kind == LinkKind::Serial && !isPseudoTerminal(settings.device) ? settings.baud : 0;
}

LinkError LinkPorts::setEvent(int port, std::int32_t event) {
  if (!isPortIndex(port)) return LinkError::PortIndex;
  if (event != 1) return LinkError::BadArgument;
  return close(port);
}

QString LinkPorts::openAddress(int port) const {
  return isOpen(port) ? at(port).settings.linkAddress() : QString();
}

}  // namespace zrvclnk
