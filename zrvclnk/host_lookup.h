#pragma once
// A device server's host name resolved under a deadline: getaddrinfo has no
// time-out of its own, and a slow name server can hold it for half a minute.
#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <netdb.h>
#endif

#include <QByteArray>
#include <memory>

#include "zrvclnk/event_pump.h"
#include "zrvclnk/link_error.h"

namespace zrvclnk {

// The system's lookup (getaddrinfo), or a test's.
using AddressLookup = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** found);

struct HostAddresses {
  LinkError error = LinkError::None;
  std::shared_ptr<const addrinfo> list;  // the first of the chain; empty on error
};

// The stream addresses of host:port. The lookup runs on a thread of its own
// while the caller waits for it until `deadline`, letting the host's events
// run; a lookup not done by then is HostNotFound, and finishes on its own.
HostAddresses lookUpHost(const QByteArray& host, quint16 port, const Deadline& deadline, EventPump& pump,
                         AddressLookup lookup = ::getaddrinfo);

}  // namespace zrvclnk
