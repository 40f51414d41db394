#pragma once
// The link library's result codes and the one table that gives each its text
// and its retry class. Codes cross the C interface as plain negative numbers;
// inside the library they travel as LinkError so a result cannot be dropped
// by accident.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zrvclnk {

enum class [[nodiscard]] LinkError : std::int32_t {
  None = 0,
  // Calls made wrongly
  PortIndex = -1,
  BadArgument = -2,
  RequestLength = -3,
  Busy = -4,
  NotOpen = -5,
  // The device behind the port
  NoDevice = -6,
  Permission = -7,
  DeviceBusy = -8,
  NotSerial = -9,
  PortSetup = -10,
  DeviceIo = -11,
  LineCut = -12,
  // The answer
  Timeout = -13,
  Checksum = -14,
  WrongAddress = -15,
  Noise = -16,
  AnswerTooLarge = -17,
  // The controller refused the request
  RefusedFunction = -20,
  RefusedObject = -21,
  RefusedLength = -22,
  RefusedOffset = -23,
  RefusedWrite = -24,
  RefusedOther = -25,
  // Serial device servers
  HostNotFound = -30,
  ConnectRefused = -31,
  ConnectTimeout = -32,
  // Modem
  ModemSilent = -40,
  ModemBusy = -41,
  ModemNoCarrier = -42,
  ModemNoDialtone = -43,
  ModemNoAnswer = -44,
  ModemError = -45,
  ModemConnectTimeout = -46,
  BadPhone = -47,
  // Dialogs
  NoGui = -48,
  // The programs' own code for an exchange the user stopped; never produced here.
  Stopped = -51,
};

enum class RetryClass : std::int32_t {
  WorthRetrying = 0,
  Useless = 1,
};

struct ErrorInfo {
  LinkError code;
  const char* text;  // UTF-8, Russian; kGroupMark stands for the group of serial devices
  RetryClass retry;
};

// Where a text names the group that gives access to serial devices.
inline constexpr std::string_view kGroupMark = "{group}";
// That group on most systems (Debian, Ubuntu, Fedora).
inline constexpr const char* kSerialDeviceGroup = "dialout";

// Every code the library knows, in one table.
std::span<const ErrorInfo> errorTable();

// The text for `code` (UTF-8), naming `accessGroup` as the group of serial
// devices; an unknown code gets a text that names it.
std::string errorText(std::int32_t code, std::string_view accessGroup = kSerialDeviceGroup);
// Unknown codes are not worth retrying: nothing says the cause has passed.
RetryClass retryClass(std::int32_t code);

constexpr std::int32_t toCode(LinkError error) { return static_cast<std::int32_t>(error); }

}  // namespace zrvclnk
