/*
 * Resolves a host with getaddrinfo() and sorts the answers, so that their order does not affect
 * the result.
 */
#include <QStringList>
#include <netdb.h>
#include <sys/socket.h>

#include "platform/host_address.h"

namespace platform {

std::optional<QString> hostAddress(const QString& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, an address could come back once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0) return std::nullopt;
  QStringList addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0) {
      addresses << QString::fromLatin1(text);
    }
  }
  ::freeaddrinfo(found);
  if (addresses.isEmpty()) return std::nullopt;
  addresses.sort();
  return addresses.front();
}

}  // namespace platform
