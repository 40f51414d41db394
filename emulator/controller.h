#pragma once
// One controller on the line: answers the request payloads addressed to it as
// docs/wire-protocol.md says, from the shared content and its own clock.
#include <chrono>
#include <cstdint>
#include <span>

#include "emulator/bytes.h"
#include "emulator/controller_clock.h"
#include "emulator/controller_content.h"
#include "wire/protocol.h"

namespace ctlemu {

class Controller {
 public:
  Controller(std::uint8_t netNumber, const ControllerContent& content);

  std::uint8_t netNumber() const { return netNumber_; }

  // The answer to an intact request whose byte 0 is this controller's number:
  // a normal answer or an error answer, never more than 1071 bytes.
  Bytes answer(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now);

 private:
  Bytes areaSize(std::span<const std::uint8_t> request) const;
  Bytes areaPortion(std::span<const std::uint8_t> request) const;
  Bytes objectRead(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now) const;
  Bytes objectWrite(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now);
  Bytes recordSearch(std::span<const std::uint8_t> request) const;
  // The area's bytes, or nothing for an area the controller does not have.
  std::optional<std::span<const std::uint8_t>> area(std::uint16_t number) const;
  bool knowsObject(std::uint16_t number) const;
  Bytes error(std::span<const std::uint8_t> request, wire::ErrorCode code) const;

  std::uint8_t netNumber_;
  const ControllerContent& content_;
  ControllerClock clock_;
};

}  // namespace ctlemu
