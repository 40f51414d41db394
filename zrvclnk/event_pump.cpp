#include "zrvclnk/event_pump.h"

namespace zrvclnk {

ReadResult readPumping(Transport& transport, std::span<std::uint8_t> buffer, const Deadline& deadline,
                       EventPump& pump) {
  for (;;) {
    const bool pumping = pump.active();
    const ReadResult result = transport.readSome(buffer, pumping ? deadline.slice(kPumpSlice) : deadline);
    // Also while bytes arrive: at a low rate an answer trickles in for a second
    // and more, and the host's window must not freeze for all of it. The host
    // may close the port from a timer here; the next read says so.
    if (pumping && result.error == LinkError::None) pump.pumpIfDue(deadline.time().now());
    if (result.error != LinkError::None || result.count > 0 || deadline.expired()) return result;
  }
}

}  // namespace zrvclnk
