#pragma once
// The rules of the C library's atol, which every numeric edit field follows:
// leading white space skipped, an optional sign, decimal digits up to the first
// other character; no digits give 0. A value beyond 64 bits is held at the
// nearest limit, as strtoll does.
#include <cstdint>
#include <string_view>

class QString;

namespace platform {

int64_t atolRules(std::string_view text);
int64_t atolRules(const QString& text);

}  // namespace platform
