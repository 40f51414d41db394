#pragma once
#include <QString>
#include <cstddef>
#include <optional>

namespace platform {

// The value of an environment variable when it is set and not empty, and
// shorter than `room` characters; a longer value is not used at all, never
// cut to a path that was not meant.
std::optional<QString> readEnvironment(const char* name, std::size_t room);

}  // namespace platform
