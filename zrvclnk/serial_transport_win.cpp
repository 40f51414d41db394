#include "zrvclnk/serial_transport.h"

#include <algorithm>
#include <windows.h>

namespace zrvclnk {
namespace {

// The longest single wait asked of the driver; a longer deadline is waited
// for in several.
constexpr std::uint32_t kLongestWaitMs = 24U * 3600U * 1000U;

HANDLE native(void* handle) { return static_cast<HANDLE>(handle); }

std::uint32_t waitMs(const Deadline& deadline) {
  return static_cast<std::uint32_t>(std::min<long long>(deadline.remainingPollMs(), kLongestWaitMs));
}

LinkError openError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME: return LinkError::NoDevice;
    // A port is held by one program at a time; Windows says so this way.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return LinkError::DeviceBusy;
    default: return LinkError::DeviceIo;
  }
}

BYTE parityOf(Parity parity) {
  switch (parity) {
    case Parity::Even: return EVENPARITY;
    case Parity::Odd: return ODDPARITY;
    default: return NOPARITY;
  }
}

}  // namespace

LinkError SerialTransport::open(const Deadline&) {
  close();
  const HANDLE handle = ::CreateFileW(settings_.device.toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return openError(::GetLastError());
  handle_ = handle;
  cut_ = false;
  timeoutsSet_ = false;
  if (const LinkError error = configure(); error != LinkError::None) {
    close();
    return error;
  }
  return LinkError::None;
}

LinkError SerialTransport::configure() {
  if (::GetFileType(native(handle_)) != FILE_TYPE_CHAR) return LinkError::NotSerial;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(native(handle_), &dcb)) return LinkError::NotSerial;
  dcb.BaudRate = settings_.baud;
  dcb.ByteSize = static_cast<BYTE>(settings_.dataBits);
  dcb.Parity = parityOf(settings_.parity);
  dcb.StopBits = settings_.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = settings_.parity != Parity::None ? TRUE : FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  // A modem or a line-powered converter wants DTR and RTS while the port is open.
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  // A framing or parity error must not stop the port until it is cleared:
  // the frame's checksum tells a damaged answer.
  dcb.fAbortOnError = FALSE;
  if (!::SetCommState(native(handle_), &dcb)) return LinkError::PortSetup;
  if (!setTimeouts({})) return LinkError::PortSetup;
  ::PurgeComm(native(handle_), PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
  return LinkError::None;
}

bool SerialTransport::setTimeouts(const Timeouts& timeouts) {
  if (timeoutsSet_ && timeouts == timeouts_) return true;
  COMMTIMEOUTS t{};
  if (timeouts.readMs == 0) {
    // Whatever is there, at once.
    t.ReadIntervalTimeout = MAXDWORD;
  } else {
    // At once when bytes are there; else the first byte that comes, or
    // nothing when the time is up.
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = MAXDWORD;
    t.ReadTotalTimeoutConstant = timeouts.readMs;
  }
  t.WriteTotalTimeoutConstant = timeouts.writeMs;
  timeoutsSet_ = ::SetCommTimeouts(native(handle_), &t) != 0;
  timeouts_ = timeouts;
  return timeoutsSet_;
}

void SerialTransport::close() {
  if (handle_ == nullptr) return;
  ::CloseHandle(native(handle_));
  handle_ = nullptr;
  cut_ = false;
}

LinkError SerialTransport::lineFailure() {
  // An adapter pulled out or a port that went away: the line is gone until opened again.
  cut_ = true;
  return LinkError::LineCut;
}

LinkError SerialTransport::writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) {
  if (handle_ == nullptr) return LinkError::NotOpen;
  if (cut_) return LinkError::LineCut;
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (deadline.expired()) return LinkError::Timeout;
    const std::uint32_t wait = std::max<std::uint32_t>(waitMs(deadline), 1);
    if (!setTimeouts({timeouts_.readMs, wait})) return LinkError::DeviceIo;
    const auto rest = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, MAXDWORD));
    DWORD written = 0;
    if (!::WriteFile(native(handle_), bytes.data() + done, rest, &written, nullptr)) return lineFailure();
    done += written;
  }
  return LinkError::None;
}

ReadResult SerialTransport::readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) {
  if (handle_ == nullptr) return {LinkError::NotOpen, 0};
  if (cut_) return {LinkError::LineCut, 0};
  const auto room = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
  for (;;) {
    // A deadline longer than one driver wait is waited for in several.
    if (!setTimeouts({waitMs(deadline), timeouts_.writeMs})) return {LinkError::DeviceIo, 0};
    DWORD read = 0;
    if (!::ReadFile(native(handle_), buffer.data(), room, &read, nullptr)) {
      DWORD errors = 0;
      // A line error is cleared and read past; anything else ends the line.
      if (::ClearCommError(native(handle_), &errors, nullptr) && errors != 0) continue;
      return {lineFailure(), 0};
    }
    if (read > 0) return {LinkError::None, read};
    if (deadline.expired()) return {};
  }
}

void SerialTransport::flushInput() {
  if (handle_ != nullptr) ::PurgeComm(native(handle_), PURGE_RXCLEAR);
}

bool SerialTransport::setDtr(bool raised) {
  if (handle_ == nullptr) return false;
  return ::EscapeCommFunction(native(handle_), raised ? SETDTR : CLRDTR) != 0;
}

bool isPseudoTerminal(const QString&) { return false; }

std::string accessGroupOf(const QString&) { return kSerialDeviceGroup; }

}  // namespace zrvclnk
