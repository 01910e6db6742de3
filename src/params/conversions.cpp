/*
 * Converts between script text and 32-bit signed integers or extended reals. ParseIntText reads
 * leading spaces, a sign, an optional hex prefix and digits, and gives no result for text whose
 * number does not fit. ParseFloatText checks the space-trimmed text against a plain decimal
 * grammar before strtold reads it. FloatToText writes at most 15 significant digits: plainly for
 * decimal exponents -5 to 14, and in E notation otherwise.
 */
#include "params/conversions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kest {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ParseIntText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  // A '$', 'x' or 'X' alone, or a "0x", marks hexadecimal; a lone "0" stays decimal because it has
  // no second character.
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // No digits after the sign and prefix, as in "", "-", "$" or "0x", gives no result.
  if (i == text.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  // Hexadecimal text is a 32-bit pattern; decimal text must fit the signed range. Decimal text,
  // by far the commoner (tables read thousands of cells), has a loop of its own.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (hex) {
    for (; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return std::nullopt;
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      // Checked after every digit, so the magnitude never exceeds the limit times 16 plus 15 and
      // cannot wrap 64 bits.
      if (magnitude > limit) return std::nullopt;
    }
  } else {
    for (; i < text.size(); ++i) {
      // A character below '0' wraps to a huge unsigned value, so the one test below refuses every
      // non-digit, trailing spaces included.
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
      if (digit > 9) return std::nullopt;
      magnitude = magnitude * 10 + digit;
      if (magnitude > limit) return std::nullopt;
    }
  }
  const auto pattern = static_cast<std::uint32_t>(magnitude);
  // Negation is done on the unsigned pattern, and the result wraps into the signed type:
  // "-2147483648" gives INT32_MIN, and both "$FFFFFFFF" and "-$1" give -1.
  return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
}

std::optional<long double> ParseFloatText(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  const std::string_view body = text.substr(begin, end - begin);
  std::size_t i = 0;
  if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < body.size() && IsDigit(body[i])) ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && IsDigit(body[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < body.size() && IsDigit(body[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  // Anything left over, such as "inf", "nan", a hex form or an inner space, refuses the text, so
  // strtold only ever sees the checked grammar.
  if (i != body.size()) return std::nullopt;
  // The text is now known to be plain decimal, which strtold reads the same in every locale
  // that uses "." (the C locale; the player never changes it).
  const std::string copy(body);
  errno = 0;
  const long double value = std::strtold(copy.c_str(), nullptr);
  // An exponent too large for long double overflows to infinity and gives no result, e.g.
  // "1e99999".
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string IntToText(std::int32_t value) { return std::to_string(value); }

std::string FloatToText(long double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  // 15 significant digits, rounded once: d.dddddddddddddde±x.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14Le", value);
  std::string text(buffer);
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const std::size_t e = text.find('e');
  const int exponent = std::atoi(text.c_str() + e + 1);
  // The leading digit and the 14 after the point, less trailing zeros. 1234.5 prints as
  // 1.23450000000000e+03, which gives digits 12345 and exponent 3, hence "1234.5".
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string result = negative ? "-" : "";
  if (exponent >= -5 && exponent <= 14) {
    if (exponent >= 0) {
      const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= integer_digits) {
        result += digits + std::string(integer_digits - digits.size(), '0');
      } else {
        result.append(digits, 0, integer_digits).append(".").append(digits, integer_digits);
      }
    } else {
      // A negative exponent puts -exponent-1 zeros after "0.": 0.001 has digits 1 and exponent -3,
      // which gives "0.001".
      result.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    }
    return result;
  }
  result.append(digits, 0, 1);
  if (digits.size() > 1) result.append(".").append(digits, 1);
  result += "E";
  if (exponent < 0) result += "-";
  result += std::to_string(std::abs(exponent));
  return result;
}

}  // namespace kest
