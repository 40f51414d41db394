#pragma once
// The link library's result codes and the one table that gives each its text
// and its retry class. Codes cross the C interface as plain negative numbers;
// inside the library they travel as LinkError so a result cannot be dropped
// by accident.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/zrvclnk_api.h"

namespace zrvclnk {

enum class [[nodiscard]] LinkError : std::int32_t {
  None = 0,
  // Calls made wrongly
  PortIndex = ZRV_ERR_PORT_INDEX,
  BadArgument = ZRV_ERR_BAD_ARGUMENT,
  RequestLength = ZRV_ERR_REQUEST_LENGTH,
  Busy = ZRV_ERR_LIBRARY_BUSY,
  NotOpen = ZRV_ERR_NOT_OPEN,
  // The device behind the port
  NoDevice = ZRV_ERR_NO_DEVICE,
  Permission = ZRV_ERR_PERMISSION,
  DeviceBusy = ZRV_ERR_DEVICE_BUSY,
  NotSerial = ZRV_ERR_NOT_SERIAL,
  PortSetup = ZRV_ERR_PORT_SETUP,
  DeviceIo = ZRV_ERR_DEVICE_IO,
  LineCut = ZRV_ERR_LINE_CUT,
  // The answer
  Timeout = ZRV_ERR_TIMEOUT,
  Checksum = ZRV_ERR_CHECKSUM,
  WrongAddress = ZRV_ERR_WRONG_ADDRESS,
  Noise = ZRV_ERR_NOISE,
  AnswerTooLarge = ZRV_ERR_ANSWER_TOO_LARGE,
  // Never produced here: the programs' code for an answer that failed their
  // check against the request.
  AnswerMismatch = ZRV_ERR_ANSWER_MISMATCH,
  // The controller refused the request
  RefusedFunction = -20,
  RefusedObject = -21,
  RefusedLength = -22,
  RefusedOffset = -23,
  RefusedWrite = -24,
  RefusedOther = ZRV_ERR_REFUSED_OTHER,
  // Serial device servers
  HostNotFound = -30,
  ConnectRefused = -31,
  ConnectTimeout = -32,
  // Modem
  ModemSilent = -40,
  ModemBusy = -41,
  ModemNoCarrier = ZRV_ERR_MODEM_NO_CARRIER,
  ModemNoDialtone = -43,
  ModemNoAnswer = -44,
  ModemError = -45,
  ModemConnectTimeout = -46,
  BadPhone = -47,
  // Dialogs
  NoGui = ZRV_ERR_NO_GUI,
  // The programs' own code for an exchange the user stopped; never produced here.
  Stopped = ZRV_ERR_STOPPED,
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

// What an unknown code is called; its text adds the code.
inline constexpr std::string_view kUnknownCodeText = "Неизвестный код ошибки библиотеки связи";

// The text for `code` (UTF-8), naming `accessGroup` as the group of serial
// devices; an unknown code gets a text that names it.
std::string errorText(std::int32_t code, std::string_view accessGroup = kSerialDeviceGroup);
// Unknown codes are not worth retrying: nothing says the cause has passed.
RetryClass retryClass(std::int32_t code);

constexpr std::int32_t toCode(LinkError error) { return static_cast<std::int32_t>(error); }

}  // namespace zrvclnk
