// Text is UTF-8 inside the program and UTF-16 at Windows' own calls.
#pragma once

#include <string>
#include <string_view>

namespace paxlor {

// A sequence that is no UTF-8 (or no UTF-16) becomes U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

}  // namespace paxlor
