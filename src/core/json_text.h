#pragma once
// Texts in JSON output (tool listings, the player's text log).

#include <string>
#include <string_view>

namespace kest {

// A CP932 text as a JSON string (converted to UTF-8; quotes and backslashes escaped, line
// breaks and tabs as \n, \r and \t, other control bytes as \u00XX).
std::string JsonString(std::string_view cp932_text);

}  // namespace kest
