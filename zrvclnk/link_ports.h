#pragma once
// The library's state behind the C interface: one entry per port index, each
// with its link while open, the telephone number to dial at the next open,
// and its statistics and traffic for the life of the library.
//
// Calls come from the host's GUI thread. A call that waits on the line lets
// the host's events run, and so a timer may call in again: a second request
// or open while one runs is refused with LinkError::Busy; a close goes
// through and the waiting call then ends with LinkError::NotOpen, an open
// (dialling, a host lookup, a connect) at its next slice.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/link_trace.h"
#include "zrvclnk/answer_timing.h"
#include "zrvclnk/event_pump.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/link_settings.h"
#include "zrvclnk/link_statistics.h"
#include "zrvclnk/traffic_log.h"
#include "zrvclnk/transport.h"

namespace zrvclnk {

class LinkPorts {
 public:
  static LinkPorts& instance();

  // Not negative: the port index, open. Negative: the error code.
  std::int32_t open(int port);
  LinkError close(int port);
  bool isOpen(int port) const;
  LinkError request(int port, const std::uint8_t* request, std::uint16_t requestLength, std::uint8_t* response,
                    std::uint16_t responseCapacity, std::uint16_t* responseLength);
  // Stored as given; checked when the port is next opened.
  LinkError setPhone(int port, const char* phone);
  std::uint32_t paramBaud(int port) const;
  // The rate the port's line really runs at: a serial port's, which the
  // library sets, or one given for the port; 0 for a pseudo-terminal or a
  // device server without a given rate.
  std::uint32_t lineRate(int port) const;
  // Event 1: the host ends; the link is closed (a modem hangs up).
  LinkError setEvent(int port, std::int32_t event);

  // For the statistics window and the traffic monitor.
  const LinkStatistics& statistics(int port) const { return ports_.at(static_cast<std::size_t>(port)).statistics; }
  void resetStatistics(int port) { ports_.at(static_cast<std::size_t>(port)).statistics = {}; }
  const TrafficLog& traffic(int port) const { return ports_.at(static_cast<std::size_t>(port)).traffic; }
  // The link address of an open port, else empty.
  QString openAddress(int port) const;
  // The group that gives access to serial devices, as the last refused open found it.
  const std::string& accessGroup() const { return accessGroup_; }

 private:
  struct Port {
    std::string phone;
    std::shared_ptr<Transport> transport;  // shared with a call that waits on it
    PortSettings settings;                 // of the open link
    LinkStatistics statistics;
    TrafficLog traffic;
    std::vector<std::uint8_t> lastRequest;
    AnswerTiming learnt;  // of the open link
    // The clock of the link's waits; a close while the link opens cancels it.
    CancellableTime time{steadyTime()};
    bool opening = false;
    // The port's trace, when the run names one: made at the first open, kept
    // through later ones so that one file holds the whole run.
    std::unique_ptr<linklib::TraceWriter> trace;
  };

  void openTrace(int port);
  std::unique_ptr<Transport> makeTransport(const PortSettings& settings, const std::string& dial);
  Port& at(int port) { return ports_[static_cast<std::size_t>(port)]; }
  const Port& at(int port) const { return ports_[static_cast<std::size_t>(port)]; }

  std::array<Port, kPortCount> ports_;
  HostEventPump pump_;
  bool waiting_ = false;  // a request or an open is waiting on a line
  std::string accessGroup_ = kSerialDeviceGroup;
};

}  // namespace zrvclnk
