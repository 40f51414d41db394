#pragma once
// One controller on the line: answers the request payloads addressed to it as
// docs/wire-protocol.md says, from the shared content and its own clock.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "emulator/controller_clock.h"
#include "emulator/controller_content.h"
#include "wire/bytes.h"

namespace ctlemu {

class Controller {
 public:
  Controller(std::uint8_t netNumber, const ControllerContent& content);

  std::uint8_t netNumber() const { return netNumber_; }

  // The answer to an intact request whose byte 0 is this controller's number:
  // a normal answer or an error answer, never more than wire::kMaxPayload bytes.
  wire::Bytes answer(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now);

 private:
  wire::Bytes areaSize(std::span<const std::uint8_t> request) const;
  wire::Bytes areaPortion(std::span<const std::uint8_t> request) const;
  wire::Bytes objectRead(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now) const;
  wire::Bytes objectWrite(std::span<const std::uint8_t> request, std::chrono::system_clock::time_point now);
  wire::Bytes recordSearch(std::span<const std::uint8_t> request) const;
  // The area's bytes, or nothing for an area the controller does not have.
  std::optional<std::span<const std::uint8_t>> area(std::uint16_t number) const;
  bool knowsObject(std::uint16_t number) const;

  std::uint8_t netNumber_;
  const ControllerContent& content_;
  ControllerClock clock_;
};

}  // namespace ctlemu
