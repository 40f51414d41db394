/*
 * Resolves a host with Winsock's wide-character calls, gathering the numeric addresses in a list
 * and choosing one by sorting.
 */
#include <QStringList>
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/host_address.h"

namespace platform {

std::optional<QString> hostAddress(const QString& host) {
  // Winsock counts its users: this lookup is one for its own length.
  WSADATA data{};
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) return std::nullopt;
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOW* found = nullptr;
  QStringList addresses;
  // A failed lookup does not return from here: the list stays empty and WSACleanup() still
  // balances the startup.
  if (::GetAddrInfoW(reinterpret_cast<const wchar_t*>(host.utf16()), nullptr, &hints, &found) == 0) {
    for (const ADDRINFOW* entry = found; entry != nullptr; entry = entry->ai_next) {
      wchar_t text[NI_MAXHOST] = {};
      if (::GetNameInfoW(entry->ai_addr, static_cast<socklen_t>(entry->ai_addrlen), text, NI_MAXHOST, nullptr, 0,
                         NI_NUMERICHOST) == 0) {
        addresses << QString::fromWCharArray(text);
      }
    }
    ::FreeAddrInfoW(found);
  }
  ::WSACleanup();
  if (addresses.isEmpty()) return std::nullopt;
  // Sorted as text, so the same set of addresses gives the same result in whatever order they
  // arrive.
  addresses.sort();
  return addresses.front();
}

}  // namespace platform
