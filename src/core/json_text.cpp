/*
 * Turns text into a quoted JSON string literal, escaping byte by byte; CP932 input is first
 * converted to UTF-8, so every multi-byte sequence passes through unchanged.
 */
#include "core/json_text.h"

#include <cstdio>

#include "core/cp932.h"

namespace kest {

std::string JsonString(std::string_view cp932_text) { return JsonUtf8String(cp932::ToUtf8Lenient(cp932_text)); }

std::string JsonUtf8String(std::string_view utf8) {
  std::string out = "\"";
  for (const char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c == '\n' || c == '\r' || c == '\t') {
      // The short escapes keep message text readable in the logs translators read.
      out += '\\';
      out += c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace kest
