#include "params/width/width_conversion.h"

#include <array>
#include <cstdint>

#include "core/cp932.h"

namespace kest {

namespace {

// The full-width Shift-JIS code of every one-byte character from 0x20 to 0xDF; 0 where the byte
// has no full-width form (0x7F to 0xA0).
constexpr std::array<std::uint16_t, 0xE0 - 0x20> kFullWidth = [] {
  std::array<std::uint16_t, 0xE0 - 0x20> table{};
  const auto set = [&table](unsigned byte, std::uint16_t code) { table[byte - 0x20] = code; };
  for (unsigned c = '0'; c <= '9'; ++c) set(c, static_cast<std::uint16_t>(0x8200 + c + 31));
  for (unsigned c = 'A'; c <= 'Z'; ++c) set(c, static_cast<std::uint16_t>(0x8200 + c + 31));
  for (unsigned c = 'a'; c <= 'z'; ++c) set(c, static_cast<std::uint16_t>(0x8200 + c + 32));
  // The symbols. The quotes become the typographic ones, the backslash the full-width yen sign
  // and the tilde the wave dash, as Japanese text writes them.
  constexpr std::pair<unsigned, std::uint16_t> kSymbols[] = {
      {0x20, 0x8140}, {0x21, 0x8149}, {0x22, 0x8168}, {0x23, 0x8194}, {0x24, 0x8190}, {0x25, 0x8193},
      {0x26, 0x8195}, {0x27, 0x8166}, {0x28, 0x8169}, {0x29, 0x816A}, {0x2A, 0x8196}, {0x2B, 0x817B},
      {0x2C, 0x8143}, {0x2D, 0x817C}, {0x2E, 0x8144}, {0x2F, 0x815E}, {0x3A, 0x8146}, {0x3B, 0x8147},
      {0x3C, 0x8183}, {0x3D, 0x8181}, {0x3E, 0x8184}, {0x3F, 0x8148}, {0x40, 0x8197}, {0x5B, 0x816D},
      {0x5C, 0x818F}, {0x5D, 0x816E}, {0x5E, 0x814F}, {0x5F, 0x8151}, {0x60, 0x8165}, {0x7B, 0x816F},
      {0x7C, 0x8162}, {0x7D, 0x8170}, {0x7E, 0x8160},
      // The half-width punctuation, the long vowel mark and the two sound marks.
      {0xA1, 0x8142}, {0xA2, 0x8175}, {0xA3, 0x8176}, {0xA4, 0x8141}, {0xA5, 0x8145}, {0xB0, 0x815B},
      {0xDE, 0x814A}, {0xDF, 0x814B}};
  for (const auto& [byte, code] : kSymbols) set(byte, code);
  // The half-width katakana 0xA6 to 0xDD (0xB0 aside) in JIS X 0201 order, as the second bytes of
  // their full-width katakana 0x83xx; small kana go to small kana.
  constexpr std::uint8_t kKana[] = {
      0x92,                                            // wo
      0x40, 0x42, 0x44, 0x46, 0x48, 0x83, 0x85, 0x87,  // small a i u e o, ya yu yo
      0x62,                                            // small tsu
      0x00,                                            // (0xB0, the long vowel mark, above)
      0x41, 0x43, 0x45, 0x47, 0x49,                    // a i u e o
      0x4A, 0x4C, 0x4E, 0x50, 0x52,                    // ka ki ku ke ko
      0x54, 0x56, 0x58, 0x5A, 0x5C,                    // sa shi su se so
      0x5E, 0x60, 0x63, 0x65, 0x67,                    // ta chi tsu te to
      0x69, 0x6A, 0x6B, 0x6C, 0x6D,                    // na ni nu ne no
      0x6E, 0x71, 0x74, 0x77, 0x7A,                    // ha hi fu he ho
      0x7D, 0x7E, 0x80, 0x81, 0x82,                    // ma mi mu me mo
      0x84, 0x86, 0x88,                                // ya yu yo
      0x89, 0x8A, 0x8B, 0x8C, 0x8D,                    // ra ri ru re ro
      0x8F, 0x93,                                      // wa, n
  };
  for (unsigned i = 0; i < sizeof kKana; ++i)
    if (kKana[i] != 0) set(0xA6 + i, static_cast<std::uint16_t>(0x8300 + kKana[i]));
  return table;
}();

constexpr std::uint8_t kVoicedMark = 0xDE;
constexpr std::uint8_t kSemiVoicedMark = 0xDF;

// Half-width kana that take the voiced mark (the rows ka, sa, ta and ha) and, of those, the ones
// that take the semi-voiced mark (the row ha). In Shift-JIS the voiced kana follows its base
// directly and the semi-voiced one follows the voiced one.
constexpr bool TakesVoicedMark(std::uint8_t byte) { return (byte >= 0xB6 && byte <= 0xC4) || (byte >= 0xCA && byte <= 0xCE); }
constexpr bool TakesSemiVoicedMark(std::uint8_t byte) { return byte >= 0xCA && byte <= 0xCE; }

std::uint16_t FullWidthOf(std::uint8_t byte) { return byte >= 0x20 && byte < 0xE0 ? kFullWidth[byte - 0x20] : 0; }

void AppendCode(std::string& out, std::uint16_t code) {
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

// The way back: for every full-width code of lead byte 0x81, 0x82 or 0x83, its one or two
// half-width bytes (a voiced kana gives its base and the mark), packed as first | second << 8;
// 0 where the code has no half-width form.
struct HalfWidthTable {
  std::array<std::uint16_t, 3 * 256> codes{};
};

constexpr HalfWidthTable kHalfWidth = [] {
  HalfWidthTable table;
  for (unsigned byte = 0x20; byte < 0xE0; ++byte) {
    const std::uint16_t code = kFullWidth[byte - 0x20];
    if (code == 0) continue;
    table.codes[static_cast<std::size_t>(((code >> 8) - 0x81) * 256 + (code & 0xFF))] = static_cast<std::uint16_t>(byte);
    const auto combined = [&](std::uint16_t plus, unsigned mark) {
      table.codes[static_cast<std::size_t>(((code >> 8) - 0x81) * 256 + (code & 0xFF) + plus)] =
          static_cast<std::uint16_t>(byte | mark << 8);
    };
    if (TakesVoicedMark(static_cast<std::uint8_t>(byte))) combined(1, kVoicedMark);
    if (TakesSemiVoicedMark(static_cast<std::uint8_t>(byte))) combined(2, kSemiVoicedMark);
  }
  // The left double quotation mark has no half-width form of its own: it reads as the double quote.
  table.codes[0x67] = '"';
  return table;
}();

std::uint16_t HalfWidthOf(std::uint8_t lead, std::uint8_t trail) {
  if (lead < 0x81 || lead > 0x83) return 0;
  return kHalfWidth.codes[static_cast<std::size_t>((lead - 0x81) * 256 + trail)];
}

constexpr std::uint16_t kGetaMark = 0x81AC;  // 〓, for what Shift-JIS cannot carry

constexpr bool IsEucByte(std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; }
constexpr bool IsHalfWidthKana(std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xDF; }

}  // namespace

std::string HanToZen(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  const auto byte_at = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const std::uint8_t byte = byte_at(i);
    if (cp932::IsLeadByte(byte)) {
      if (i + 1 < text.size()) out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (i + 1 < text.size()) {
      const std::uint8_t next = byte_at(i + 1);
      const std::uint16_t base = FullWidthOf(byte);
      if (next == kVoicedMark && TakesVoicedMark(byte)) {
        AppendCode(out, static_cast<std::uint16_t>(base + 1));
        i += 2;
        continue;
      }
      if (next == kSemiVoicedMark && TakesSemiVoicedMark(byte)) {
        AppendCode(out, static_cast<std::uint16_t>(base + 2));
        i += 2;
        continue;
      }
    }
    if (const std::uint16_t code = FullWidthOf(byte); code != 0) AppendCode(out, code);
    ++i;
  }
  return out;
}

std::string ZenToHan(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (!cp932::IsLeadByte(byte)) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    if (i + 1 < text.size()) {
      const std::uint16_t half = HalfWidthOf(byte, static_cast<std::uint8_t>(text[i + 1]));
      if (half != 0) {
        out += static_cast<char>(half & 0xFF);
        if (half >> 8) out += static_cast<char>(half >> 8);
      }
    }
    i += 2;
  }
  return out;
}

std::string EucToSjis(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const std::size_t size = text.size();
  const auto byte_at = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t byte = byte_at(i);
    if (byte < 0x80 || byte == 0x80 || byte == 0xFF) {
      out += static_cast<char>(byte);
      ++i;
    } else if (byte == 0x8E) {  // a half-width kana
      if (i + 1 >= size) break;
      if (IsHalfWidthKana(byte_at(i + 1))) {
        out += static_cast<char>(byte_at(i + 1));
        i += 2;
      } else {
        AppendCode(out, kGetaMark);
        ++i;
      }
    } else if (byte == 0x8F) {  // JIS X 0212: three bytes, no Shift-JIS form
      std::size_t taken = 1;
      while (taken < 3 && i + taken < size && IsEucByte(byte_at(i + taken))) ++taken;
      if (taken < 3 && i + taken >= size) break;  // cut short by the end
      AppendCode(out, kGetaMark);
      i += taken;
    } else if (!IsEucByte(byte)) {  // 0x81 to 0x8D, 0x90 to 0xA0 start nothing
      AppendCode(out, kGetaMark);
      ++i;
    } else {
      if (i + 1 >= size) break;
      const std::uint8_t second = byte_at(i + 1);
      if (!IsEucByte(second)) {
        AppendCode(out, kGetaMark);
        ++i;
        continue;
      }
      const unsigned a = byte & 0x7F, b = second & 0x7F;
      out += static_cast<char>((a + 1) / 2 + (a <= 94 ? 112 : 176));
      out += static_cast<char>(a % 2 == 0 ? b + 126 : b < 96 ? b + 31 : b + 32);
      i += 2;
    }
  }
  return out;
}

}  // namespace kest
