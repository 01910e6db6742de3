#pragma once
// Texts in JSON output (tool listings, the player's text log).

#include <string>
#include <string_view>

namespace kest {

// A CP932 text as a JSON string (converted to UTF-8; quotes and backslashes escaped, line
// breaks and tabs as \n, \r and \t, other control bytes as \u00XX).
std::string JsonString(std::string_view cp932_text);
// The same for a text that is UTF-8 already.
std::string JsonUtf8String(std::string_view utf8);

}  // namespace kest
