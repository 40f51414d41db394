#include <QCollator>
#include <algorithm>
#include <string>
#include <windows.h>

#include "link/serial_device.h"
#include "zrvclnk/dialogs/serial_port_list.h"

namespace zrvclnk::dialogs {

std::vector<SerialPortEntry> availableSerialPorts() {
  // Every serial port driver enters its ports here: the value's name is the
  // driver's device, its data the port's name ("COM3").
  std::vector<SerialPortEntry> ports;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    return ports;
  }
  constexpr DWORD kLongestName = 16383;  // the registry's own limit for a value's name
  std::wstring name(kLongestName + 1, L'\0');
  std::wstring data(256, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = kLongestName + 1;
    DWORD dataBytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    DWORD type = 0;
    const LSTATUS status = ::RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                                           reinterpret_cast<BYTE*>(data.data()), &dataBytes);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    // The data need not end in a NUL.
    const QString port = QString::fromWCharArray(data.data(), static_cast<qsizetype>(dataBytes / sizeof(wchar_t)))
                             .section(QChar(u'\0'), 0, 0)
                             .trimmed();
    // Listed as the settings keep it, so that the port set finds itself here.
    if (const auto device = linklib::serialDeviceName(port)) {
      ports.push_back({*device, QString::fromWCharArray(name.data(), nameLength)});
    }
  }
  ::RegCloseKey(key);
  QCollator numbers;
  numbers.setNumericMode(true);
  std::ranges::sort(ports, [&numbers](const auto& a, const auto& b) { return numbers.compare(a.device, b.device) < 0; });
  return ports;
}

}  // namespace zrvclnk::dialogs
