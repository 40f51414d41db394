#pragma once
// The one link record of the program. The numbers of the request frames are
// the protocol's, in wire/protocol.h.
#include <array>
#include <cstddef>
#include <cstdint>

#include "link/zrvclnk_api.h"
#include "wire/protocol.h"

namespace ctlaccess {

using wire::AreaFlashSystem;
using wire::AreaJournalData;
using wire::AreaJournalHeader;
using wire::ObjDateTime;
using wire::ObjHandlerVersion;
using wire::ObjPower;
using wire::ObjRecordSearch;

// The most a request or an answer holds.
inline constexpr std::size_t LinkBufferSize = wire::kMaxPayload;
// The network number the program starts with.
inline constexpr uint8_t kDefaultNetNumber = 33;
// The program's own code for an exchange the user stopped.
inline constexpr int32_t ErrStopped = ZRV_ERR_STOPPED;

struct LinkContext;
// Stop: Busy cleared under a running exchange, which notices it and unwinds.
// Apart from this, Busy is written by ExchangeScope alone.
void StopExchange(LinkContext& context);

struct LinkContext {
  int32_t Port = 1;        // 0 = COM1
  uint32_t Baud = 0;       // as the link library reports it; 0 = not shown
  uint8_t NetNumber = kDefaultNetNumber;  // wire::kMinNetNumber..wire::kMaxNetNumber
  int32_t IsOpen = 0;
  int32_t Busy = 0;        // an exchange with the controller runs
  std::array<uint8_t, LinkBufferSize> Request{};
  std::array<uint8_t, LinkBufferSize> Response{};
};

inline void StopExchange(LinkContext& context) { context.Busy = 0; }

}  // namespace ctlaccess
