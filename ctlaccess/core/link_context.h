#pragma once
// The one link record of the program and the numbers of the request frames.
#include <array>
#include <cstddef>
#include <cstdint>

#include "link/zrvclnk_api.h"

namespace ctlaccess {

inline constexpr std::size_t LinkBufferSize = 1071;
// The program's own code for an exchange the user stopped.
inline constexpr int32_t ErrStopped = ZRV_ERR_STOPPED;

enum FunctionCode : uint8_t {
  CodeAreaSize = 1,
  CodeObjectRead = 2,
  CodeAreaPortion = 3,
  CodeObjectWrite = 4,
};

// Areas (function codes 1 and 3) and objects (codes 2 and 4) of a controller.
inline constexpr uint16_t AreaFlashSystem = 0x0900;
inline constexpr uint16_t ObjRecordSearch = 0x0AFF;
inline constexpr uint16_t AreaJournalHeader = 0x0B00;
inline constexpr uint16_t AreaJournalData = 0x0B01;
inline constexpr uint16_t ObjHandlerVersion = 0x0B03;
inline constexpr uint16_t ObjDateTime = 0x0C02;
inline constexpr uint16_t ObjPower = 0x0C04;

struct LinkContext {
  int32_t Port = 1;        // 0 = COM1
  uint32_t Baud = 0;       // as the link library reports it; 0 = not shown
  uint8_t NetNumber = 33;  // 1..250
  int32_t IsOpen = 0;
  int32_t Busy = 0;        // an exchange with the controller runs
  std::array<uint8_t, LinkBufferSize> Request{};
  std::array<uint8_t, LinkBufferSize> Response{};
};

}  // namespace ctlaccess
