#pragma once
// One name for a host however a plan writes it: "localhost", "127.0.0.1" and
// a name in the hosts file or DNS that leads to that address are one host.
#include <QString>
#include <optional>

namespace platform {

// The lowest of the numeric addresses `host` resolves to, as text; nothing
// when it resolves to none. A name may be looked up in DNS and take as long.
std::optional<QString> hostAddress(const QString& host);

}  // namespace platform
