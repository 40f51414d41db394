#pragma once
// Windows-1251, the code page of every text at the libraries' C interfaces and
// in the settings files. Characters it cannot hold become '?'.
#include <string>
#include <string_view>

namespace platform {

char32_t cp1251ToUnicode(unsigned char byte);
// The Windows-1251 byte for a code point, or '?' when the code page lacks it.
char unicodeToCp1251(char32_t codePoint);

std::string utf8ToCp1251(std::string_view utf8);
std::string cp1251ToUtf8(std::string_view bytes);

}  // namespace platform
